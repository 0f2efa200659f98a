#include "tests/support/exif_fixtures.h"

#include <algorithm>
#include <cstdint>

namespace {

void Append16(QByteArray& out, unsigned value, bool bigEndian) {
    const char high = static_cast<char>(value >> 8 & 0xFF), low = static_cast<char>(value & 0xFF);
    out.append(bigEndian ? high : low).append(bigEndian ? low : high);
}

void Append32(QByteArray& out, std::uint32_t value, bool bigEndian) {
    Append16(out, bigEndian ? value >> 16 : value & 0xFFFF, bigEndian);
    Append16(out, bigEndian ? value & 0xFFFF : value >> 16, bigEndian);
}

void AppendEntry(QByteArray& out, unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value,
                 bool bigEndian) {
    Append16(out, tag, bigEndian);
    Append16(out, type, bigEndian);
    Append32(out, count, bigEndian);
    if (type == 3 && count == 1) {  // a SHORT sits in the first two bytes
        Append16(out, value, bigEndian);
        Append16(out, 0, bigEndian);
    } else {
        Append32(out, value, bigEndian);
    }
}

}  // namespace

QByteArray ExifBlock(int orientation, bool bigEndian) {
    QByteArray out("Exif\0\0", 6);
    out.append(bigEndian ? "MM" : "II");
    Append16(out, 42, bigEndian);
    Append32(out, 8, bigEndian);  // IFD0 right after the header
    Append16(out, 3, bigEndian);
    AppendEntry(out, 0x010F, 2, 4, 0, bigEndian);  // Make, elsewhere: its offset is never followed
    AppendEntry(out, 0x0112, 3, 1, static_cast<std::uint32_t>(orientation), bigEndian);
    AppendEntry(out, 0x011A, 5, 1, 0, bigEndian);  // XResolution, likewise
    Append32(out, 0, bigEndian);  // no next IFD
    return out;
}

QByteArray ExifColourSpaceBlock(int colourSpace, const QByteArray& interopIndex, bool bigEndian) {
    // Offsets from the TIFF header: IFD0 at 8 (one entry: 18 bytes), the Exif
    // directory at 26 (two entries: 30 bytes), the interoperability one at 56.
    QByteArray out("Exif\0\0", 6);
    out.append(bigEndian ? "MM" : "II");
    Append16(out, 42, bigEndian);
    Append32(out, 8, bigEndian);
    Append16(out, 1, bigEndian);
    AppendEntry(out, 0x8769, 4, 1, 26, bigEndian);  // the Exif directory
    Append32(out, 0, bigEndian);
    Append16(out, 2, bigEndian);
    AppendEntry(out, 0xA001, 3, 1, static_cast<std::uint32_t>(colourSpace), bigEndian);
    AppendEntry(out, 0xA005, 4, 1, 56, bigEndian);  // the interoperability directory
    Append32(out, 0, bigEndian);
    Append16(out, 1, bigEndian);
    Append16(out, 0x0001, bigEndian);
    Append16(out, 2, bigEndian);  // ASCII, in the entry: the text and its end
    Append32(out, static_cast<std::uint32_t>(interopIndex.size() + 1), bigEndian);
    out.append(interopIndex.left(3)).append(QByteArray(4 - std::min<qsizetype>(interopIndex.size(), 3), '\0'));
    Append32(out, 0, bigEndian);
    return out;
}

QByteArray WithApp1(const QByteArray& jpeg, const QByteArray& segmentData) {
    QByteArray segment("\xFF\xE1", 2);
    const auto length = static_cast<unsigned>(segmentData.size() + 2);
    segment.append(static_cast<char>(length >> 8 & 0xFF)).append(static_cast<char>(length & 0xFF));
    segment.append(segmentData);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation, bool bigEndian) {
    return WithApp1(jpeg, ExifBlock(orientation, bigEndian));
}
