// Writes the seed files of the fuzz targets: the test suite's bitmaps of every
// accepted variant into DIR/bmp, and bitmaps for cjpeg to turn into
// JPEG seeds into DIR/jpeg-src, APP1 segments with Exif blocks, sound and
// broken, for the script to put into those JPEGs into DIR/exif, and APP2
// segments with ICC profile chunks, sound and broken, into DIR/icc.
#include <QDir>
#include <QImage>
#include <cstdio>
#include <vector>

#include "tests/support/bmp_fixtures.h"
#include "tests/support/exif_fixtures.h"
#include "tests/support/icc_profiles.h"

namespace {

bool Write(const QDir& dir, const QString& name, const QByteArray& bytes) {
    if (bmp::WriteFile(dir.filePath(name), bytes))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(dir.filePath(name)));
    return false;
}

// The whole APP1 segment (marker and length too) of this data.
QByteArray Segment(const QByteArray& data) {
    return WithApp1(QByteArray("\xFF\xD8", 2), data).mid(2);
}

// Exif blocks of every orientation (and values out of range) in both byte
// orders, and broken ones: offsets outside the block, directories pointing
// back at themselves, huge counts, wrong types, cut-off blocks.
bool WriteExifSeeds(const QDir& dir) {
    bool ok = true;
    const auto write = [&](const QString& name, const QByteArray& data) {
        ok = Write(dir, name + ".app1", Segment(data)) && ok;
    };
    // Offsets in ExifBlock's layout: the TIFF header at 6, the IFD0 offset at
    // 10, its count at 14, the orientation entry's type at 30, count at 32,
    // value at 36, the next-IFD offset at 52.
    for (const bool big : {false, true}) {
        const QString order = big ? "mm" : "ii";
        const auto patched = [&](int at, const std::vector<unsigned>& bytes) {
            QByteArray block = ExifBlock(6, big);
            for (const unsigned b : bytes)
                block[at++] = static_cast<char>(b);
            return block;
        };
        const auto word = [&](unsigned value) {  // two bytes in the block's byte order
            return big ? std::vector<unsigned>{value >> 8, value & 0xFF} : std::vector<unsigned>{value & 0xFF, value >> 8};
        };
        for (const int orientation : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 65535})
            write(QString("%1-orientation-%2").arg(order).arg(orientation), ExifBlock(orientation, big));
        write(order + "-ifd-outside", patched(10, {0x7F, 0x7F, 0x7F, 0x7F}));
        write(order + "-ifd-at-header", patched(10, {0, 0, 0, 0}));
        write(order + "-huge-entry-count", patched(14, {0xFF, 0xFF}));
        write(order + "-type-long", patched(30, word(4)));
        write(order + "-huge-value-count", patched(32, {0xFF, 0xFF, 0xFF, 0xFF}));
        write(order + "-next-ifd-loop", patched(52, big ? std::vector<unsigned>{0, 0, 0, 8}
                                                        : std::vector<unsigned>{8, 0, 0, 0}));
        write(order + "-cut-in-entry", ExifBlock(6, big).left(34));
        write(order + "-cut-in-header", ExifBlock(6, big).left(11));
        // The colour space's directories: Adobe RGB as cameras say it, and cut short.
        write(order + "-adobe-rgb", ExifColourSpaceBlock(0xFFFF, "R03", big));
        write(order + "-colour-space-2", ExifColourSpaceBlock(2, "R03", big));
        write(order + "-srgb-index", ExifColourSpaceBlock(1, "R98", big));
        write(order + "-adobe-rgb-cut", ExifColourSpaceBlock(0xFFFF, "R03", big).left(50));
    }
    write("identifier-only", QByteArray("Exif\0\0", 6));
    write("not-tiff", QByteArray("Exif\0\0XX*\0\0\0\0\x08", 14));
    ok = Write(dir, "two-blocks.app1", Segment(ExifBlock(6)) + Segment(ExifBlock(8, true))) && ok;
    return ok;
}

// The whole APP2 segments (markers and lengths too) of these chunks.
QByteArray App2Segments(const std::vector<QByteArray>& chunks) {
    QByteArray out;
    for (const QByteArray& data : chunks) {
        const int length = static_cast<int>(data.size()) + 2;
        out += QByteArray("\xFF\xE2", 2) + char(length >> 8) + char(length & 0xFF) + data;
    }
    return out;
}

// Profiles whole, in two chunks (in order and not), and broken: a chunk
// missing, repeated or numbered out of range, counts that disagree, a profile
// cut short, no profile at all.
bool WriteIccSeeds(const QDir& dir) {
    const QByteArray p3 = DisplayP3Profile();
    const QByteArray large = LargeDisplayP3Profile();
    const QByteArray first = large.left(65519), second = large.mid(65519);
    const QByteArray half1 = p3.left(p3.size() / 2), half2 = p3.mid(p3.size() / 2);
    const std::vector<std::pair<const char*, std::vector<QByteArray>>> seeds = {
        {"p3", {IccChunk(1, 1, p3)}},
        {"adobe-rgb", {IccChunk(1, 1, AdobeRgbProfile())}},
        {"grey", {IccChunk(1, 1, GreyProfile())}},
        {"p3-two-chunks", {IccChunk(1, 2, first), IccChunk(2, 2, second)}},
        {"p3-two-chunks-reversed", {IccChunk(2, 2, second), IccChunk(1, 2, first)}},
        {"p3-halves", {IccChunk(1, 2, half1), IccChunk(2, 2, half2)}},
        {"missing", {IccChunk(1, 2, half1)}},
        {"repeated", {IccChunk(1, 2, half1), IccChunk(1, 2, half1), IccChunk(2, 2, half2)}},
        {"sequence-zero", {IccChunk(0, 1, p3)}},
        {"past-count", {IccChunk(1, 2, half1), IccChunk(3, 2, half2)}},
        {"counts-disagree", {IccChunk(1, 2, half1), IccChunk(2, 3, half2)}},
        {"cut-short", {IccChunk(1, 1, p3.left(p3.size() - 40))}},
        {"empty", {IccChunk(1, 1, {})}},
        {"header-only", {IccChunk(1, 1, p3.left(128))}},
        {"not-a-profile", {IccChunk(1, 1, QByteArray(600, 'x'))}},
        {"name-only", {QByteArray("ICC_PROFILE", 12)}},
    };
    bool ok = !p3.isEmpty() && large.size() > 65519;
    for (const auto& [name, chunks] : seeds)
        ok = Write(dir, QString::fromLatin1(name) + ".app2", App2Segments(chunks)) && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_seeds DIR\n", stderr);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    if (!root.mkpath("bmp") || !root.mkpath("jpeg-src") || !root.mkpath("exif") || !root.mkpath("icc"))
        return 1;
    const QDir bmpDir(root.filePath("bmp"));
    bool ok = true;
    for (const bmp::Variant& variant : bmp::AcceptedVariants())
        ok = Write(bmpDir, QString::fromStdString(variant.name) + ".bmp", bmp::Build(variant.file)) && ok;

    // Sources for cjpeg: a colour gradient and a grey one, big enough for
    // several blocks and restart intervals.
    QImage colour(40, 24, QImage::Format_RGB32);
    QImage grey(40, 24, QImage::Format_RGB32);
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x) {
            colour.setPixel(x, y, qRgb(x * 6, y * 10, (x + y) * 4));
            grey.setPixel(x, y, qRgb(x * 6, x * 6, x * 6));
        }
    const QDir jpegDir(root.filePath("jpeg-src"));
    ok = Write(jpegDir, "colour.bmp", bmp::Bmp24(colour)) && ok;
    ok = Write(jpegDir, "grey.bmp", bmp::Bmp24(grey)) && ok;
    ok = WriteExifSeeds(QDir(root.filePath("exif"))) && ok;
    ok = WriteIccSeeds(QDir(root.filePath("icc"))) && ok;
    return ok ? 0 : 1;
}
