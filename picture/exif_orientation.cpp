/*
 * Reads two facts from an Exif APP1 segment through TiffReader: the IFD0 orientation, and whether
 * the Exif and interoperability directories mark the picture as Adobe RGB. Both functions check
 * the identifier, skip its six bytes and read the TIFF byte order. They then start from the IFD0
 * offset held at byte 4 of the TIFF header. Any missing or mistyped entry gives the neutral
 * answer: the stored orientation, or false.
 */
#include "picture/exif_orientation.h"

#include <cstring>

#include "picture/tiff_reader.h"

namespace {

constexpr std::uint8_t kExifIdentifier[6] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint16_t kOrientationTag = 0x0112;

int ValidOrNone(unsigned value) {
    // Values outside 1 to 8 fall back to the stored orientation, so 0 or 9 is read as no turn at
    // all.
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
    const std::optional<std::size_t> entry = tiff.FindEntry(tiff.U32(4), kOrientationTag);
    if (!entry)
        return kOrientationAsStored;
    // One SHORT sits in the first two bytes of the value field.
    const std::optional<std::uint32_t> value = tiff.SingleValue(*entry, TiffReader::kTypeShort);
    return value ? ValidOrNone(*value) : kOrientationAsStored;
}

bool ExifSaysAdobeRgb(const std::uint8_t* segment, std::size_t size) {
    constexpr std::uint16_t kExifIfdTag = 0x8769;
    constexpr std::uint16_t kColourSpaceTag = 0xA001;
    constexpr std::uint16_t kInteropIfdTag = 0xA005;
    constexpr std::uint16_t kInteropIndexTag = 0x0001;
    if (!IsExifSegment(segment, size))
        return false;
    TiffReader tiff(segment + sizeof kExifIdentifier, size - sizeof kExifIdentifier);
    if (!tiff.ReadByteOrder())
        return false;
    // IFD0 points to the Exif directory, which holds the colour space and
    // points to the interoperability directory: two steps, no chain followed.
    const auto pointer = [&](std::size_t ifd, std::uint16_t tag) -> std::optional<std::uint32_t> {
        const std::optional<std::size_t> entry = tiff.FindEntry(ifd, tag);
        return entry ? tiff.SingleValue(*entry, TiffReader::kTypeLong) : std::nullopt;
    };
    const std::optional<std::uint32_t> exif = pointer(tiff.U32(4), kExifIfdTag);
    if (!exif)
        return false;
    const std::optional<std::size_t> space = tiff.FindEntry(*exif, kColourSpaceTag);
    const std::optional<std::uint32_t> value = space ? tiff.SingleValue(*space, TiffReader::kTypeShort) : std::nullopt;
    // Example: a ColorSpace of 1 returns false here without looking at the interoperability
    // directory; only 2 or 0xFFFF go on.
    if (!value || (*value != 0xFFFF && *value != 2))
        return false;
    const std::optional<std::uint32_t> interop = pointer(*exif, kInteropIfdTag);
    const std::optional<std::size_t> index = interop ? tiff.FindEntry(*interop, kInteropIndexTag) : std::nullopt;
    // "R03" and its end: four ASCII bytes, in the entry itself.
    if (!index || tiff.U16(*index + 2) != TiffReader::kTypeAscii || tiff.U32(*index + 4) != 4)
        return false;
    // The entry's type sits at bytes 2 and 3 and its count at bytes 4 to 7. With a count of 4 the
    // string fits in the value field at byte 8, so no offset is followed. Only the first three
    // characters are compared; the fourth byte is not checked.
    return tiff.Byte(*index + 8) == 'R' && tiff.Byte(*index + 9) == '0' && tiff.Byte(*index + 10) == '3';
}
