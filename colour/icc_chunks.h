#pragma once
// An ICC profile embedded in a JPEG file: split over APP2 segments, each
// holding "ICC_PROFILE\0", its sequence number (from 1), the number of
// segments, then its piece of the profile.

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <vector>

// No embedded profile we convert with is larger: a bigger total is a hostile
// or broken file, and its pieces are not kept.
inline constexpr std::size_t kMaxEmbeddedProfileBytes = std::size_t{8} << 20;

class TIccChunks {
public:
    // Bytes an APP2 segment's data needs before its piece: the name and the two numbers.
    static constexpr std::size_t kChunkHeader = 14;
    // Whether an APP2 segment's data (after its length) is named as an ICC chunk.
    static bool IsChunk(const std::uint8_t* data, std::size_t size);

    // Takes one APP2 segment's data named as an ICC chunk. Never raises: it is
    // called from inside the decoder; memory refused breaks the profile.
    void Add(const std::uint8_t* data, std::size_t size) noexcept;
    // The profile's bytes in sequence order; empty when there were no chunks,
    // or when one is missing, repeated or numbered out of range, the chunks
    // disagree on their number, or the total passes kMaxEmbeddedProfileBytes.
    QByteArray Profile() const;

private:
    struct TPiece {
        bool came = false;
        QByteArray bytes;
    };
    std::vector<TPiece> pieces_;  // by sequence number - 1
    std::size_t total_ = 0;
    bool broken_ = false;
};
