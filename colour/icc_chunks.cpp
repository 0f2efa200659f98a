/*
 * Gathers the APP2 pieces of a JPEG's embedded ICC profile and joins them. Add stores each piece
 * by its sequence number; any inconsistency sets broken_ and drops every piece for the rest of the
 * file. Profile concatenates the pieces only once all have come.
 */
#include "colour/icc_chunks.h"

#include <cstring>

namespace {

constexpr char kName[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', '\0'};

}  // namespace

bool TIccChunks::IsChunk(const std::uint8_t* data, std::size_t size) {
    return size >= kChunkHeader && std::memcmp(data, kName, sizeof kName) == 0;
}

void TIccChunks::Add(const std::uint8_t* data, std::size_t size) noexcept {
    if (broken_ || !IsChunk(data, size))
        return;
    const std::size_t sequence = data[12];
    const std::size_t count = data[13];
    const std::size_t pieceSize = size - kChunkHeader;
    const bool firstChunk = pieces_.empty();
    // The first chunk fixes the count, so a later one saying 4 after a first saying 3 breaks it;
    // the size test subtracts from the budget, so total_ cannot overflow.
    if (sequence == 0 || sequence > count || (!firstChunk && count != pieces_.size()) ||
        (!firstChunk && pieces_[sequence - 1].came) || pieceSize > kMaxEmbeddedProfileBytes - total_) {
        broken_ = true;
        pieces_.clear();
        return;
    }
    try {
        if (firstChunk)
            pieces_.resize(count);
        TPiece& piece = pieces_[sequence - 1];
        piece.bytes = QByteArray(reinterpret_cast<const char*>(data + kChunkHeader), static_cast<qsizetype>(pieceSize));
        piece.came = true;
        total_ += pieceSize;
    } catch (...) {
        broken_ = true;
        pieces_.clear();
    }
}

QByteArray TIccChunks::Profile() const {
    if (broken_ || pieces_.empty())
        return {};
    QByteArray profile;
    profile.reserve(static_cast<qsizetype>(total_));
    for (const TPiece& piece : pieces_) {
        if (!piece.came)
            return {};
        profile.append(piece.bytes);
    }
    return profile;
}
