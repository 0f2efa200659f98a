/*
 * Pins down the nearest-line mapping used to draw a bitmap at another size, and the drawing
 * routines built on it. StretchSourceMap and StretchSourceIndex are checked against hand tables
 * and an error-term stepping algorithm. StretchPart is checked for every stored bit depth and row
 * order against ToQImage followed by the same mapping. StretchDraw is checked for clipping, for
 * painting in place or through bands, and for inputs that must draw nothing. PaintPictureBox,
 * which places a loaded TPicture in a box, is checked for repaint regions and for a broken JPEG.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/box_paint.h"
#include "picture/picture.h"
#include "drawing/stretch_draw.h"
#include "tests/support/bmp_fixtures.h"
#include "errors/exceptions.h"

namespace {

// GDI's stepping form of the same mapping, as a line drawn with a midpoint
// error term: an independent statement to check the closed form against.
std::vector<int> SteppedMap(int source, int target) {
    // Entries start at −1, so any entry left unfilled shows up in the comparison.
    std::vector<int> map(static_cast<std::size_t>(target), -1);
    if (target >= source) {
        // Enlarging takes one step per target line and advances the source when the error term is
        // positive. For 2 → 3, err starts at 6 − 6 = 0: t=0 maps to 0 (err 4), t=1 maps to 0 and
        // advances (err 2), and t=2 maps to 1, giving {0, 0, 1}.
        long err = 3L * source - 2L * target;
        int s = 0;
        for (int t = 0; t < target; ++t) {
            map[static_cast<std::size_t>(t)] = s;
            if (err > 0) {
                ++s;
                err += 2L * source - 2L * target;
            } else {
                err += 2L * source;
            }
        }
    } else {
        // Reducing takes one step per source line, and each target line gets the first source line
        // seen after the target advances. For 5 → 3, err starts at −1: target 0 gets 0, the target
        // advances at s=1 and s=2, and targets 1 and 2 get 2 and 3, giving {0, 2, 3}.
        long err = 3L * target - 2L * source;
        int t = 0;
        bool first = true;
        for (int s = 0; s < source; ++s) {
            // t < target stops the final advance, which moves t past the end, from writing out of
            // range.
            if (first && t < target) {
                map[static_cast<std::size_t>(t)] = s;
                first = false;
            }
            if (err > 0) {
                ++t;
                first = true;
                err += 2L * target - 2L * source;
            } else {
                err += 2L * target;
            }
        }
    }
    return map;
}

TEST(StretchMap, SmallCases) {
    struct Case {
        int source, target;
        std::vector<int> map;
    };
    const Case cases[] = {
        {3, 3, {0, 1, 2}},       {4, 2, {0, 2}},          {5, 2, {0, 3}},
        {3, 2, {0, 2}},          {6, 3, {0, 2, 4}},       {2, 4, {0, 0, 1, 1}},
        {2, 3, {0, 0, 1}},       {1, 3, {0, 0, 0}},       {3, 1, {0}},
        {3, 5, {0, 0, 1, 2, 2}}, {5, 3, {0, 2, 3}},
    };
    // The arguments are the first target line, the count, the source size and the target size, so
    // each call here maps every target line.
    for (const Case& c : cases)
        EXPECT_EQ(StretchSourceMap(0, c.target, c.source, c.target), c.map) << c.source << " -> " << c.target;
}

TEST(StretchMap, MatchesSteppingAndDropsOrRepeatsWholeLines) {
    // All 8100 pairs of sizes up to 90 lines.
    for (int source = 1; source <= 90; ++source) {
        for (int target = 1; target <= 90; ++target) {
            SCOPED_TRACE(::testing::Message() << source << " -> " << target);
            const std::vector<int> map = StretchSourceMap(0, target, source, target);
            ASSERT_EQ(map, SteppedMap(source, target));
            EXPECT_EQ(map.front(), 0);
            for (std::size_t i = 1; i < map.size(); ++i) {
                // Reducing never shows a source line twice; enlarging never skips one.
                if (target <= source)
                    ASSERT_GT(map[i], map[i - 1]);
                else
                    ASSERT_LE(map[i] - map[i - 1], 1);
                ASSERT_GE(map[i], map[i - 1]);
            }
            EXPECT_LT(map.back(), source);
            if (target >= source) {
                EXPECT_EQ(map.back(), source - 1);
            }
        }
    }
}

TEST(StretchMap, WholeNumberFactorsRepeatEveryLineEqually) {
    // 4 → 12 repeats each line three times, and 12 → 4 takes every third line starting at 0.
    const std::vector<int> map = StretchSourceMap(0, 12, 4, 12);
    EXPECT_EQ(map, (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}));
    EXPECT_EQ(StretchSourceMap(0, 4, 12, 4), (std::vector<int>{0, 3, 6, 9}));
}

TEST(StretchMap, PartsAgreeWithTheWholeAndHugeSidesDoNotOverflow) {
    const std::vector<int> whole = StretchSourceMap(0, 1000, 6000, 1000);
    // A 30-line part starting at 400 must equal that slice of the whole map, so a clipped band
    // shows the same lines as a full draw.
    const std::vector<int> part = StretchSourceMap(400, 30, 6000, 1000);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin() + 400));
    // StretchSourceIndex takes index, source size and target size; with sides near INT_MAX the
    // expected results need products beyond 32 bits. For example, the last of big target lines
    // maps to 2, the last of 3 source lines.
    const int big = 2147483647;
    EXPECT_EQ(StretchSourceIndex(big - 1, big, big), big - 1);
    EXPECT_EQ(StretchSourceIndex(big - 1, 3, big), 2);
    EXPECT_EQ(StretchSourceIndex(big - 2, big, big - 1), big - 1);
    EXPECT_EQ(StretchSourceIndex(0, big, 1), 0);
}

// A picture whose every pixel has its own colour, built in each stored format.
QRgb Colour(int x, int y) { return qRgb(x * 16 + 3, y * 16 + 5, (x * 7 + y * 3) & 0xFF); }

// Builds a w × h bitmap of bpp bits per pixel. Paletted depths get a 2^bpp-entry palette and store
// index x·5 + y·3 cut to the depth. Direct depths store Colour(x, y) in BMP byte order, blue
// first.
TBitmapImage MakeImage(int w, int h, int bpp, bool bottomUp) {
    TBitmapImage image;
    image.Allocate(w, h, bpp, bottomUp);
    if (bpp <= 8) {
        const int colours = 1 << bpp;
        for (int i = 0; i < colours; ++i)
            image.palette.push_back(qRgb(i * 255 / (colours - 1), 255 - i * 255 / (colours - 1), i & 1 ? 200 : 40));
    }
    // The 1- and 4-bit cases OR bits into the row, so they rely on the row starting at zero.
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = image.Row(y);
        for (int x = 0; x < w; ++x) {
            const QRgb c = Colour(x, y);
            const unsigned index = static_cast<unsigned>(x * 5 + y * 3);
            switch (bpp) {
            case 1:
                // 1-bit pixels are packed most significant bit first, and 4-bit pixels put the
                // even column in the high nibble.
                if (index & 1)
                    row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
                break;
            case 4:
                row[x >> 1] |= static_cast<std::uint8_t>((index & 15) << ((x & 1) ? 0 : 4));
                break;
            case 8:
                row[x] = static_cast<std::uint8_t>(index & 255);
                break;
            case 16: {
                // Keeps each channel's top 5 bits: red in bits 10–14, green in 5–9 and blue in
                // 0–4, with the top bit clear, stored low byte first.
                const unsigned v = ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3);
                row[2 * x] = static_cast<std::uint8_t>(v);
                row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                break;
            }
            case 24:
                row[3 * x] = static_cast<std::uint8_t>(qBlue(c));
                row[3 * x + 1] = static_cast<std::uint8_t>(qGreen(c));
                row[3 * x + 2] = static_cast<std::uint8_t>(qRed(c));
                break;
            case 32:
                row[4 * x] = static_cast<std::uint8_t>(qBlue(c));
                row[4 * x + 1] = static_cast<std::uint8_t>(qGreen(c));
                row[4 * x + 2] = static_cast<std::uint8_t>(qRed(c));
                row[4 * x + 3] = 0x5A;  // unused byte: must not leak into the colour
                break;
            }
        }
    }
    return image;
}

// The expected picture, straight from the general converter and the mapping.
QImage Reference(const TBitmapImage& image, int width, int height) {
    // Built from ToQImage's full conversion and picked pixel by pixel through the two maps,
    // independent of StretchPart's fast paths.
    const QImage natural = ToQImage(image);
    const std::vector<int> xs = StretchSourceMap(0, width, image.width, width);
    const std::vector<int> ys = StretchSourceMap(0, height, image.height, height);
    QImage out(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.setPixel(x, y, natural.pixel(xs[static_cast<std::size_t>(x)], ys[static_cast<std::size_t>(y)]));
    return out;
}

struct FormatCase {
    int bpp;
    bool bottomUp;
};

void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.bpp << " bits, " << (c.bottomUp ? "bottom-up" : "top-down");
}

class StretchFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(StretchFormats, EveryFormatScalesLikeTheGeneralConverter) {
    const FormatCase f = GetParam();
    // 4 pixels of 24 bits fill their row exactly: the last column's fetch must
    // stay inside the pixel memory (the sanitizer build checks).
    for (const QSize natural : {QSize(4, 3), QSize(13, 7)}) {
        const TBitmapImage image = MakeImage(natural.width(), natural.height(), f.bpp, f.bottomUp);
        // The target sizes are natural, reduced, enlarged and mixed (9 × 11 reduces 13 wide but
        // enlarges 7 high), plus a single pixel.
        for (const QSize size : {natural, QSize(3, 2), QSize(40, 25), QSize(9, 11), QSize(1, 1)}) {
            SCOPED_TRACE(::testing::Message() << f.bpp << " bpp " << natural.width() << "x" << natural.height()
                                              << " -> " << size.width() << "x" << size.height());
            // The part asked for is the whole target rectangle.
            const QImage got = StretchPart(image, size, QRect(QPoint(0, 0), size));
            EXPECT_EQ(got, Reference(image, size.width(), size.height()));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, StretchFormats,
                         ::testing::Values(FormatCase{1, true}, FormatCase{4, true}, FormatCase{8, true},
                                           FormatCase{16, true}, FormatCase{24, true}, FormatCase{32, true},
                                           FormatCase{24, false}, FormatCase{8, false}));

TEST(StretchDraw, NaturalSizeCopiesEveryPixel) {
    const TBitmapImage image = MakeImage(13, 7, 24, true);
    // At natural size the map is the identity, so the result must equal the plain conversion.
    EXPECT_EQ(StretchPart(image, QSize(13, 7), QRect(0, 0, 13, 7)), ToQImage(image));
}

TEST(StretchDraw, MaskedAndPaletteEdgeCases) {
    TBitmapImage masked = MakeImage(5, 4, 32, true);
    masked.redMask = 0x0000FF;  // swapped channels take the general path
    masked.blueMask = 0xFF0000;
    EXPECT_EQ(StretchPart(masked, QSize(10, 8), QRect(0, 0, 10, 8)), Reference(masked, 10, 8));

    TBitmapImage shortPalette = MakeImage(6, 2, 8, true);
    shortPalette.palette.resize(3);  // indices beyond the table show black
    const QImage got = StretchPart(shortPalette, QSize(6, 2), QRect(0, 0, 6, 2));
    EXPECT_EQ(got, Reference(shortPalette, 6, 2));
    // Pixel (5, 1) holds index 5·5 + 1·3 = 28, past the 3-entry palette, so it shows black.
    EXPECT_EQ(got.pixel(5, 1), qRgb(0, 0, 0));
}

TEST(StretchDraw, TouchesOnlyTheClippedPartOfTheRectangle) {
    const TBitmapImage image = MakeImage(13, 7, 24, true);
    const QRgb marker = qRgb(1, 2, 3);
    const QRect dest(-20, 5, 100, 60);  // partly outside the surface, as a centred oversized picture
    const QImage whole = Reference(image, dest.width(), dest.height());
    // Straight into the painter's 32-bit image (with and without an offset),
    // and through drawn bands when the painter has a clip of its own, the
    // image another format or memory the image does not own.
    enum Painter { Plain, Translated, Clipping };
    // inPlace is what StretchDrawsInPlace must report. It is true for a 32-bit painter image, with
    // or without a translation and even over memory the image does not own. It is false with a
    // painter clip or a 24-bit format.
    const struct {
        Painter kind;
        QImage::Format format;
        bool foreignMemory;
        bool inPlace;
    } cases[] = {
        {Plain, QImage::Format_RGB32, false, true},
        {Translated, QImage::Format_RGB32, false, true},
        {Plain, QImage::Format_ARGB32_Premultiplied, false, true},
        {Clipping, QImage::Format_RGB32, false, false},
        {Plain, QImage::Format_RGB888, false, false},
        {Translated, QImage::Format_BGR888, false, false},
        {Plain, QImage::Format_RGB32, true, true},
    };
    for (const auto& c : cases)
    for (const QRect clip : {QRect(0, 0, 80, 80), QRect(10, 20, 7, 3), QRect(0, 64, 80, 1), QRect(79, 0, 1, 80)}) {
        SCOPED_TRACE(::testing::Message() << "painter " << c.kind << ", format " << c.format << ", foreign "
                                          << c.foreignMemory);
        // Read-only memory outside the image: painting must not change it.
        const std::vector<QRgb> foreign(80 * 80, marker);
        // A QImage built on const data never writes into that buffer, so painting has to go to a
        // copy, and the check after painting confirms the buffer kept the marker.
        QImage surface = c.foreignMemory
                             ? QImage(reinterpret_cast<const uchar*>(foreign.data()), 80, 80, QImage::Format_RGB32)
                             : QImage(80, 80, c.format);
        if (!c.foreignMemory)
            surface.fill(QColor(marker));
        {
            QPainter painter(&surface);
            QPoint shift;
            if (c.kind == Translated) {
                // With a translation, dest and clip are shifted back by the same offset so they
                // land at dest and clip on the surface, and the expectations stay in surface
                // coordinates.
                shift = QPoint(7, -9);
                painter.translate(shift);
            } else if (c.kind == Clipping) {
                painter.setClipRect(QRect(-5, 3, 200, 200));  // above the picture: changes nothing drawn
            }
            EXPECT_EQ(StretchDrawsInPlace(painter), c.inPlace);
            StretchDraw(painter, dest.translated(-shift), image, clip.translated(-shift));
        }
        EXPECT_TRUE(std::all_of(foreign.begin(), foreign.end(), [&](QRgb p) { return p == marker; }));
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x) {
                const QPoint p(x, y);
                // Inside both dest and clip, a pixel must be the reference pixel at its offset
                // within dest; everywhere else the marker must remain.
                const QRgb expected = dest.contains(p) && clip.contains(p)
                                          ? whole.pixel(p - dest.topLeft()) : marker;
                ASSERT_EQ(surface.pixel(p), expected) << x << "," << y;
            }
    }
}

// Windows (their backing store) and pixmaps they are grabbed into are painted
// in place, the fast way.
TEST(StretchDraw, WindowsAndTheirGrabsArePaintedInPlace) {
    // The widget draws the whole picture stretched to its rect, limited to the event's rect, and
    // records for each paint whether the drawing went in place.
    class Box : public QWidget {
    public:
        explicit Box(const TBitmapImage& image) : image_(image) {}
        std::vector<bool> inPlace;

    protected:
        void paintEvent(QPaintEvent* event) override {
            QPainter painter(this);
            inPlace.push_back(StretchDrawsInPlace(painter));
            StretchDraw(painter, rect(), image_, event->rect());
        }

    private:
        // Held by reference: image is declared before box, so it outlives it.
        const TBitmapImage& image_;
    };
    const TBitmapImage image = MakeImage(13, 7, 24, true);
    Box box(image);
    box.resize(52, 21);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // Entries left by the first exposure are dropped, so only the paints below count.
    box.inPlace.clear();
    box.repaint();
    EXPECT_EQ(box.inPlace, std::vector<bool>{true});
    box.inPlace.clear();
    // grab renders the widget into a pixmap through another paint event, which must also go in
    // place. 52 × 21 is the 13 × 7 picture scaled by 4 and 3.
    const QImage grabbed = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(box.inPlace, std::vector<bool>{true});
    EXPECT_EQ(grabbed, Reference(image, 52, 21));
}

TEST(StretchDraw, NothingToDrawDrawsNothing) {
    const TBitmapImage image = MakeImage(13, 7, 24, true);
    TBitmapImage broken = image;
    broken.stride = 4;  // rows shorter than the pixels they claim
    TBitmapImage truncated = image;
    // Only the bytes of 3 of the 7 rows remain.
    truncated.pixels.resize(image.stride * 3);
    QImage surface(40, 40, QImage::Format_RGB32);
    surface.fill(Qt::white);
    const QImage before = surface;
    {
        QPainter painter(&surface);
        // Zero-height and zero-width targets, an empty clip, a default bitmap and the two
        // inconsistent bitmaps must all return without drawing.
        StretchDraw(painter, QRect(0, 0, 40, 0), image, surface.rect());
        StretchDraw(painter, QRect(0, 0, 0, 40), image, surface.rect());
        StretchDraw(painter, QRect(0, 0, 40, 40), image, QRect());
        StretchDraw(painter, QRect(0, 0, 40, 40), TBitmapImage{}, surface.rect());
        StretchDraw(painter, QRect(0, 0, 40, 40), broken, surface.rect());
        StretchDraw(painter, QRect(0, 0, 40, 40), truncated, surface.rect());
    }
    EXPECT_EQ(surface, before);
}

}  // namespace

namespace {

class BoxPaint : public ::testing::Test {
protected:
    // Returns the path even if the write failed; EXPECT_TRUE reports the failure without stopping
    // the test.
    QString Write(const char* name, const QByteArray& bytes) {
        const QString path = dir_.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(bmp::WriteFile(path, bytes));
        return path;
    }
    // A QTemporaryDir removes the folder and its files when the fixture is destroyed.
    QTemporaryDir dir_;
};

TEST_F(BoxPaint, PaintsOnlyTheRepaintedPartsOfThePlacement) {
    QImage natural(20, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            natural.setPixel(x, y, qRgb(x * 10, y * 20, 99));
    TPicture picture;
    picture.LoadFromFile(Write("p.bmp", bmp::Bmp24(natural)));
    const QRgb marker = qRgb(1, 2, 3);
    QImage surface(100, 60, QImage::Format_RGB32);
    surface.fill(marker);
    // The first rectangle covers the box's left 30 columns; the band reaches x 70..119, past the
    // 90-wide box and the 100-wide surface.
    QRegion area(QRect(0, 0, 30, 60));
    area += QRect(70, 25, 50, 10);  // reaches beyond the box
    {
        QPainter painter(&surface);
        // The box is 90 × 60 with all three flags set. The 45-high placement leaves 15 spare rows,
        // and 15 / 2 truncates to a top of 7.
        PaintPictureBox(painter, picture, QSize(90, 60), {true, true, true}, area);
    }
    const QRect placement(0, 7, 90, 45);  // 90 / 2 = 45 high, centred
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            const QPoint p(x, y);
            // Pixels are painted exactly where the placement and the region overlap, so columns
            // 90..99 of the band must stay untouched.
            const bool painted = placement.contains(p) && area.contains(p) && x < 90;
            // The expected colour comes from the same nearest-line index, with y counted from the
            // top row 7.
            const QRgb expected = painted ? natural.pixel(StretchSourceIndex(x, 20, 90), StretchSourceIndex(y - 7, 10, 45))
                                          : marker;
            ASSERT_EQ(surface.pixel(p), expected) << x << "," << y;
        }
}

TEST_F(BoxPaint, EmptyPictureAndBrokenJpegPaintNothing) {
    QImage surface(50, 50, QImage::Format_RGB32);
    surface.fill(Qt::white);
    const QImage before = surface;
    QPainter painter(&surface);
    TPicture empty;
    // An empty picture returns without drawing and without throwing.
    PaintPictureBox(painter, empty, QSize(50, 50), {true, true, true}, QRegion(0, 0, 50, 50));
    TPicture broken;
    // Loading an empty JPEG file does not throw; the failure shows only when painting decodes it.
    broken.LoadFromFile(Write("empty.jpg", QByteArray()));
    EXPECT_THROW(PaintPictureBox(painter, broken, QSize(50, 50), {true, true, true}, QRegion(0, 0, 50, 50)),
                 EJPEG);
    // A second paint of the same broken JPEG must not throw, so the error is raised once.
    PaintPictureBox(painter, broken, QSize(50, 50), {true, true, true}, QRegion(0, 0, 50, 50));
    painter.end();
    // Neither the throwing paint nor the second one may leave any pixel drawn.
    EXPECT_EQ(surface, before);
}

}  // namespace
