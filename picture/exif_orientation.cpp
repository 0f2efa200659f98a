#include "picture/exif_orientation.h"

#include <cstring>

namespace {

constexpr std::uint8_t kExifIdentifier[6] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::size_t kTiffHeaderSize = 8;
constexpr std::size_t kEntrySize = 12;

// The TIFF data after the identifier, read in its own byte order; every read
// is checked against its end.
class TiffReader {
public:
    TiffReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool ReadByteOrder() {
        if (size_ < kTiffHeaderSize)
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

private:
    const std::uint8_t* data_;
    std::size_t size_;
    bool bigEndian_ = false;
};

int ValidOrNone(unsigned value) {
    return value >= 1 && value <= 8 ? static_cast<int>(value) : kOrientationAsStored;
}

}  // namespace

bool IsExifSegment(const std::uint8_t* segment, std::size_t size) {
    return size >= sizeof kExifIdentifier && std::memcmp(segment, kExifIdentifier, sizeof kExifIdentifier) == 0;
}

int ExifOrientation(const std::uint8_t* segment, std::size_t size) {
    if (!IsExifSegment(segment, size))
        return kOrientationAsStored;
    TiffReader tiff(segment + sizeof kExifIdentifier, size - sizeof kExifIdentifier);
    if (!tiff.ReadByteOrder())
        return kOrientationAsStored;
    const std::size_t ifd = tiff.U32(4);
    if (!tiff.Fits(ifd, 2))
        return kOrientationAsStored;
    // The count is only believed as far as the segment holds entries.
    const std::size_t count = tiff.U16(ifd);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = ifd + 2 + i * kEntrySize;
        if (!tiff.Fits(entry, kEntrySize))
            break;
        if (tiff.U16(entry) != kOrientationTag)
            continue;
        // One SHORT sits in the first two bytes of the value field.
        if (tiff.U16(entry + 2) != kTypeShort || tiff.U32(entry + 4) != 1)
            return kOrientationAsStored;
        return ValidOrNone(tiff.U16(entry + 8));
    }
    return kOrientationAsStored;
}
