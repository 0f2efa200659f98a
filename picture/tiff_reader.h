#pragma once
// The TIFF data of an Exif block, read in its own byte order; every read is
// checked against its end, and a directory's entries are believed only as far
// as the data holds them.

#include <cstddef>
#include <cstdint>
#include <optional>

class TiffReader {
public:
    static constexpr std::size_t kHeaderSize = 8;
    static constexpr std::size_t kEntrySize = 12;
    static constexpr std::uint16_t kTypeAscii = 2;
    static constexpr std::uint16_t kTypeShort = 3;
    static constexpr std::uint16_t kTypeLong = 4;

    TiffReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool ReadByteOrder() {
        if (size_ < kHeaderSize)
            return false;
        if (data_[0] == 'I' && data_[1] == 'I')
            bigEndian_ = false;
        else if (data_[0] == 'M' && data_[1] == 'M')
            bigEndian_ = true;
        else
            return false;
        return U16(2) == 42;
    }

    bool Fits(std::size_t offset, std::size_t bytes) const { return offset <= size_ && bytes <= size_ - offset; }

    // Callers check Fits first.
    std::uint16_t U16(std::size_t at) const {
        const unsigned a = data_[at], b = data_[at + 1];
        return static_cast<std::uint16_t>(bigEndian_ ? (a << 8 | b) : (b << 8 | a));
    }
    std::uint32_t U32(std::size_t at) const {
        const std::uint32_t high = U16(bigEndian_ ? at : at + 2);
        const std::uint32_t low = U16(bigEndian_ ? at + 2 : at);
        return high << 16 | low;
    }
    std::uint8_t Byte(std::size_t at) const { return data_[at]; }

    // Where the entry of tag sits in the directory at ifd; none when the
    // directory or the entry is not in the data.
    std::optional<std::size_t> FindEntry(std::size_t ifd, std::uint16_t tag) const {
        if (!Fits(ifd, 2))
            return std::nullopt;
        const std::size_t count = U16(ifd);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t entry = ifd + 2 + i * kEntrySize;
            if (!Fits(entry, kEntrySize))
                return std::nullopt;
            if (U16(entry) == tag)
                return entry;
        }
        return std::nullopt;
    }

    // The value of an entry that is one item of type (SHORT or LONG), sitting
    // in the entry itself; none for anything else.
    std::optional<std::uint32_t> SingleValue(std::size_t entry, std::uint16_t type) const {
        if (U16(entry + 2) != type || U32(entry + 4) != 1)
            return std::nullopt;
        return type == kTypeShort ? U16(entry + 8) : U32(entry + 8);
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    bool bigEndian_ = false;
};
