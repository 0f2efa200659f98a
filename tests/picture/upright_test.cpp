// Photos stand upright: the Exif orientation is read from the header at load,
// sizes are the upright ones from then on, and every way to a picture's
// pixels shows exactly the full-size decoding turned losslessly, then scaled
// by the nearest-neighbour rule.
#include <gtest/gtest.h>

#include "picture/exif_orientation.h"
#include "picture/jpeg_image.h"
#include "picture/jpeg_pixels.h"
#include "engine/pixel_cache.h"
#include "drawing/stretch_draw.h"
#include "drawing/upright_rows.h"
#include "tests/support/jpeg_fixtures.h"
#include "errors/exceptions.h"
#include "engine/picture_engine.h"
#include "tests/support/test_engine.h"

namespace {

// Orientation hands ExifOrientation the block's bytes and their count, so every reader test sees
// exactly the block and no terminator.
int Orientation(const QByteArray& segment) {
    return ExifOrientation(reinterpret_cast<const std::uint8_t*>(segment.constData()), std::size_t(segment.size()));
}

// ---- the Exif reader ---------------------------------------------------------

TEST(ExifOrientation, EveryValueInBothByteOrders) {
    // The same eight values are written in each byte order; reading each back unchanged shows that
    // the reader follows the block's byte-order mark rather than assuming one order.
    for (const bool bigEndian : {false, true})
        for (int orientation = 1; orientation <= 8; ++orientation)
            EXPECT_EQ(Orientation(ExifBlock(orientation, bigEndian)), orientation) << orientation << bigEndian;
}

// Offsets into the block made by ExifBlock: the TIFF header at 6, IFD0 at 14,
// its entries from 16, the orientation entry from 28.
QByteArray Patched(int at, std::initializer_list<int> bytes, bool bigEndian = false) {
    // The base block reads as 6. Each patched byte overwrites the next offset in turn, and the
    // multi-byte values are listed low byte first, so a default patch matches the block's
    // little-endian order.
    QByteArray block = ExifBlock(6, bigEndian);
    for (const int b : bytes)
        block[at++] = char(b);
    return block;
}

// Each case breaks a single thing in a block that otherwise reads as 6. A result of
// kOrientationAsStored therefore shows that this one change made the reader give up rather than
// guess.
TEST(ExifOrientation, AnythingUnreadableMeansAsStored) {
    const struct {
        const char* what;
        QByteArray block;
    } cases[] = {
        {"value 0", Patched(36, {0, 0})},
        {"value 9", Patched(36, {9, 0})},
        {"value 65535", Patched(36, {0xFF, 0xFF})},
        {"type LONG", Patched(30, {4, 0})},
        {"count 2", Patched(32, {2, 0, 0, 0})},
        {"huge count", Patched(32, {0xFF, 0xFF, 0xFF, 0xFF}, false)},
        {"IFD0 past the end", Patched(10, {0xF0, 0xFF, 0, 0})},
        {"IFD0 offset at the top of 32 bits", Patched(10, {0xFE, 0xFF, 0xFF, 0xFF})},
        {"byte order unknown", Patched(6, {'I', 'M'})},
        {"not TIFF", Patched(8, {43, 0})},
        {"no identifier", Patched(0, {'E', 'x', 'i', 'F'})},
        {"identifier only", QByteArray("Exif\0\0", 6)},
        {"header cut short", ExifBlock(6).left(12)},
        {"entry cut short", ExifBlock(6).left(36)},
        {"empty", QByteArray()},
    };
    // Streaming c.what into the failure message names the broken case, because the loop runs all
    // of them in one test.
    for (const auto& c : cases)
        EXPECT_EQ(Orientation(c.block), kOrientationAsStored) << c.what;
}

// Offset 14 holds IFD0's entry count. With entries from 16 at 12 bytes each, the orientation entry
// at 28 is the second entry: a count of 1 stops before it, and a count of 0xFFFF still reaches it.
TEST(ExifOrientation, DirectoryCountsAndOffsetsStayInsideTheBlock) {
    // A count far beyond the entries present: those present are still read.
    EXPECT_EQ(Orientation(Patched(14, {0xFF, 0xFF})), 6);
    // 0xFF 0xFF reads as 65535 in either order, so the same patch checks that a big-endian block
    // also clamps its count to the entries present.
    EXPECT_EQ(Orientation(Patched(14, {0xFF, 0xFF}, true)), 6);
    // IFD0 pointing back at the TIFF header ("II" read as a count): a loop of
    // nothing, read once.
    EXPECT_EQ(Orientation(Patched(10, {0, 0, 0, 0})), kOrientationAsStored);
    // The tag after a count that ends before it is not read.
    EXPECT_EQ(Orientation(Patched(14, {1, 0})), kOrientationAsStored);
}

// ---- at load -------------------------------------------------------------------

TEST(UprightLoad, SizesAreUprightFromTheLoadOn) {
    // The sides are unequal, so orientations that swap them give 21 x 37 and the others keep 37 x
    // 21.
    const QByteArray plain = EncodeTestJpeg({.width = 37, .height = 21});
    for (const bool bigEndian : {false, true}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const TJPEGDataPtr data = LoadedJpegData(WithExifOrientation(plain, orientation, bigEndian));
            EXPECT_EQ(data->orientation, orientation);
            // Orientations 5 to 8 turn the picture by a quarter, which is why their width and
            // height are exchanged from the load on.
            const bool swapped = orientation >= 5;
            EXPECT_EQ(data->width, swapped ? 21 : 37) << orientation;
            EXPECT_EQ(data->height, swapped ? 37 : 21) << orientation;
            // The load reads only the header: no outcome is known for the format until some path
            // decodes pixels.
            EXPECT_FALSE(data->Outcome(JPEGPixelFormat()).known);  // nothing decoded
        }
    }
}

// The expected values show that each wrapper call puts its APP1 ahead of those already in the
// file. In "the first of two", the outer 6 therefore precedes the inner 3, and the broken block
// precedes the valid 8.
TEST(UprightLoad, OnlyTheFirstExifBlockCounts) {
    const QByteArray plain = EncodeTestJpeg({.width = 16, .height = 8});
    // The XMP packet states an orientation of 6 in its own syntax. The expected 1 shows that only
    // an Exif block is ever consulted.
    const QByteArray xmp = QByteArray("http://ns.adobe.com/xap/1.0/") + '\0' + "<x:xmpmeta tiff:Orientation=\"6\"/>";
    const struct {
        const char* what;
        QByteArray file;
        int orientation;
    } cases[] = {
        {"no Exif block", plain, 1},
        {"XMP is not read", WithApp1(plain, xmp), 1},
        {"XMP before the Exif block", WithApp1(WithExifOrientation(plain, 8), xmp), 8},
        {"the first of two", WithExifOrientation(WithExifOrientation(plain, 3), 6), 6},
        {"a broken first block is not passed over", WithApp1(WithExifOrientation(plain, 8), Patched(36, {0, 0})), 1},
        {"an empty APP1 before it", WithApp1(WithExifOrientation(plain, 5), QByteArray()), 5},
    };
    // A broken first Exif block gives 1 even though a valid one with 8 follows. An empty APP1,
    // which lacks the identifier, is passed over, and the block after it still gives 5.
    for (const auto& c : cases)
        EXPECT_EQ(LoadedJpegData(c.file)->orientation, c.orientation) << c.what;
}

// The as-stored switch is read at load time. It is set back right after the load so that the
// second load of the same file sees orientation 6 and a swapped width of 10.
TEST(UprightLoad, AsStoredIgnoresTheOrientation) {
    const QByteArray file = WithExifOrientation(EncodeTestJpeg({.width = 30, .height = 10}), 6);
    SetJPEGShownAsStored(true);
    const TJPEGDataPtr data = LoadedJpegData(file);
    SetJPEGShownAsStored(false);
    EXPECT_EQ(data->orientation, 1);
    EXPECT_EQ(data->width, 30);
    EXPECT_EQ(LoadedJpegData(file)->width, 10);
}

// A file that ends early must fail with EJPEG rather than load with a size or orientation taken
// from a partial header.
TEST(UprightLoad, ABlockCutOffByTheEndOfTheFileFailsAsWithoutIt) {
    const QByteArray plain = EncodeTestJpeg({.width = 16, .height = 8});
    const QByteArray cut = WithExifOrientation(plain, 6).left(30);
    EXPECT_THROW(LoadedJpegData(cut), EJPEG);
}

// ---- the pixels ------------------------------------------------------------------

struct Kind {
    const char* name;
    TestJpegOptions options;
    TJPEGPixelFormat format;
    // A value below 1 truncates the encoded file to that share of its bytes, so the decode runs
    // out of data partway through; 1.0 keeps the whole file.
    double keepFraction = 1.0;
};

// The sides are mostly not multiples of 8 or 16, so partial JPEG blocks at the right and bottom
// edges are turned as well.
std::vector<Kind> Kinds() {
    const auto colour = TJPEGPixelFormat::jf24Bit;
    return {
        {"sampled_420", {.width = 203, .height = 151}, colour},
        {"sampled_422", {.width = 190, .height = 97, .lumaV = 1}, colour},
        {"sampled_444", {.width = 77, .height = 121, .lumaH = 1, .lumaV = 1}, colour},
        {"progressive", {.width = 161, .height = 121, .progressive = true}, colour},
        {"greyscale", {.width = 131, .height = 97, .colour = TestJpegColour::Grey}, colour},
        {"forced_8bit", {.width = 143, .height = 89}, TJPEGPixelFormat::jf8Bit},
        {"truncated", {.width = 240, .height = 181}, colour, 0.6},
        {"truncated_progressive", {.width = 180, .height = 240, .progressive = true}, colour, 0.7},
        // Thumbnails of large pictures skip most rows.
        {"large", {.width = 1203, .height = 901}, colour},
    };
}

struct Case {
    Kind kind;
    int orientation;
};

// Every kind is paired with every orientation 1 to 8, giving 9 x 8 = 72 parameterised runs.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const Kind& kind : Kinds())
        for (int orientation = 1; orientation <= 8; ++orientation)
            cases.push_back({kind, orientation});
    return cases;
}

// Reductions (a thumbnail's box among them), odd factors, enlargements and
// parts of them, for an upright picture of w x h.
std::vector<std::pair<QSize, QRect>> Targets(int w, int h) {
    const auto whole = [](QSize size) { return std::pair{size, QRect(QPoint(0, 0), size)}; };
    // The thumbnail fits inside 160 x 120 with the aspect kept; comparing w*120 with h*160 avoids
    // division. For 203 x 151, 24360 > 24160 gives 160 x 119. Upright 151 x 203 gives 89 x 120.
    const QSize thumb = w * 120 > h * 160 ? QSize(160, std::max(1, h * 160 / w)) : QSize(std::max(1, w * 120 / h), 120);
    std::vector<std::pair<QSize, QRect>> targets = {
        whole(thumb),
        whole(QSize(std::max(1, w * 2 / 7), std::max(1, h * 5 / 11))),
        whole(QSize(std::max(1, w / 25), std::max(1, h / 25))),
        {QSize(std::max(2, w / 2), std::max(2, h / 2)), QRect(1, 1, std::max(1, w / 4), std::max(1, h / 4))},
    };
    // At 1203 x 901 (about 1.08 million pixels) the large kind skips these targets, while 240 x
    // 181 (43440) keeps them.
    if (w * h < 100000) {  // a large picture's enlargements add time, not cases
        targets.push_back(whole(QSize(w, h)));
        targets.push_back(whole(QSize(std::max(1, w / 3), std::max(1, h / 3))));
        // An enlargement to 3w+1 by 2h+1, of which only a w x h window starting at (w/2, h/3) is
        // drawn.
        targets.push_back({QSize(w * 3 + 1, h * 2 + 1), QRect(w / 2, h / 3, w, h)});
    }
    return targets;
}

class UprightPixels : public ::testing::TestWithParam<Case> {};

TEST_P(UprightPixels, EveryPathShowsTheFullDecodeTurnedThenScaled) {
    const Case& c = GetParam();
    QByteArray stored = EncodeTestJpeg(c.kind.options);
    if (c.kind.keepFraction < 1.0)
        stored.truncate(static_cast<qsizetype>(stored.size() * c.kind.keepFraction));
    // Even orientations are written big-endian and odd ones little-endian, so the table covers
    // both byte orders without doubling its size.
    const QByteArray file = WithExifOrientation(stored, c.orientation, c.orientation % 2 == 0);
    const TJPEGPixelFormat format = c.kind.format;

    TBitmapImage full;
    // The reference decodes the stored bytes, which carry no Exif block, and then turns them. This
    // is the full-size truth that every path below must match exactly, including for the truncated
    // kinds.
    DecodeJPEG(reinterpret_cast<const std::uint8_t*>(stored.constData()), std::size_t(stored.size()), format, full);
    ASSERT_FALSE(full.IsEmpty());
    const QImage upright = TurnedUpright(ToQImage(full), c.orientation);
    const int w = upright.width(), h = upright.height();

    // The cached path must agree on upright size and bit depth. Its recorded outcome must not be
    // marked failed, even when the file was truncated.
    const TJPEGDataPtr cached = LoadedJpegData(file);
    EXPECT_EQ(QSize(cached->width, cached->height), upright.size());
    const TBitmapImagePtr pixels = JPEGFullPixels(cached, format);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(QSize(pixels->width, pixels->height), upright.size());
    EXPECT_EQ(pixels->bitsPerPixel, full.bitsPerPixel);
    const TJPEGOutcome outcome = cached->Outcome(format);
    EXPECT_EQ(QSize(outcome.width, outcome.height), upright.size());
    EXPECT_FALSE(outcome.failed);

    for (const auto& [size, area] : Targets(w, h)) {
        const QImage expected = ScaledByRule(upright, size, area);
        // A new load for each target means that no earlier render of the same file can supply
        // pixels to this one.
        const TJPEGDataPtr fresh = LoadedJpegData(file);  // nothing cached: straight from the rows
        bool finished = false;
        const QImage fromRows = JPEGRenderPart(fresh, format, size, area, {}, finished);
        EXPECT_TRUE(finished);
        EXPECT_TRUE(fromRows == expected) << "from rows, " << size.width() << " x " << size.height() << " at "
                                          << area.x() << "," << area.y();
        EXPECT_EQ(QSize(fresh->Outcome(format).width, fresh->Outcome(format).height), upright.size());
        // The cache path stretches the full upright pixels. Requiring the same exact image as the
        // row path shows that both ways apply one nearest-neighbour rule.
        EXPECT_TRUE(StretchPart(*pixels, size, area) == expected)
            << "from the cache, " << size.width() << " x " << size.height();
    }
    // This case's full pixels are dropped from the test engine's pixel cache by their key, so the
    // table's later runs do not start with them.
    TestEngine().Pixels().Forget(cached->CacheKey(format));
}

// Each run is named after its kind and orientation, for example truncated_progressive_6.
INSTANTIATE_TEST_SUITE_P(Table, UprightPixels, ::testing::ValuesIn(Cases()), [](const auto& info) {
    return std::string(info.param.kind.name) + "_" + std::to_string(info.param.orientation);
});

TEST(UprightPixels, WholePicturesForWritingOutAreUpright) {
    const QByteArray stored = EncodeTestJpeg({.width = 45, .height = 29});
    TBitmapImage full;
    DecodeJPEG(reinterpret_cast<const std::uint8_t*>(stored.constData()), std::size_t(stored.size()),
               TJPEGPixelFormat::jf24Bit, full);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const TJPEGDataPtr data = LoadedJpegData(WithExifOrientation(stored, orientation));
        int bits = 0;
        // The picture written out must be 24-bit and upright. It is converted to RGB32 so the
        // comparison is pixel for pixel in a single format.
        const QImage rgb = JPEGRgbImage(*data, TJPEGPixelFormat::jf24Bit, bits);
        EXPECT_EQ(bits, 24);
        EXPECT_TRUE(rgb.convertToFormat(QImage::Format_RGB32) == TurnedUpright(ToQImage(full), orientation)) << orientation;
    }
}

// Turned by a quarter, a thumbnail needs one stored row per target column:
// the rest are skipped, as for a picture as stored.
TEST(UprightPixels, RowsAThumbnailDoesNotShowAreSkipped) {
    // The frame carries only its dimensions. Only the number of rows the scaler asks for is
    // counted, so the same all-zero row is fed each time.
    TBitmapImage frame;
    frame.width = 4000;
    frame.height = 3000;
    frame.bitsPerPixel = 24;
    // The zero row is sized by RowSize, so it covers any padding a stored row carries.
    frame.stride = TBitmapImage::RowSize(frame.width, 24);
    const std::vector<std::uint8_t> row(frame.stride, 0);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        // The target box swaps sides with the orientation, as a thumbnail of the upright 3000 x
        // 4000 picture would.
        const QSize size = OrientationSwapsSides(orientation) ? QSize(90, 120) : QSize(160, 120);
        QImage out(size, QImage::Format_RGB32);
        TUprightScaler scaler(frame, orientation, size, QRect(QPoint(0, 0), size), out);
        int fed = 0;
        // NextSourceRow gives the next stored row the scaler needs; any value at or past the frame
        // height ends the feeding.
        for (int y = scaler.NextSourceRow(); y < frame.height; y = scaler.NextSourceRow()) {
            scaler.Feed(y, row.data());
            ++fed;
        }
        // A 160 x 120 box needs one stored row per target row (120). A quarter-turned 90 x 120 box
        // needs one per target column (90).
        EXPECT_EQ(fed, OrientationSwapsSides(orientation) ? 90 : 120) << orientation;
    }
}

}  // namespace
