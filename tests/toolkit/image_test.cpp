// The picture box on real widgets, with real BMP and JPEG files: placement,
// pixels, repainting, errors at decoding, clicks and alignment.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <set>
#include <vector>

#include "engine/decode_scheduler.h"
#include "picture/jpeg_image.h"
#include "engine/pixel_cache.h"
#include "drawing/stretch_draw.h"
#include "tests/support/decode_wait.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "toolkit/application.h"
#include "toolkit/image.h"
#include "engine/picture_engine.h"
#include "tests/support/test_engine.h"

namespace {

// Blue 34 appears in none of the Pattern or Filled colours used here, so no picture pixel can pass
// for the background.
const QRgb kBackground = qRgb(12, 200, 34);

// Every pixel of its own colour, so a pixel tells where in the picture it came from.
QImage Pattern(int width, int height, int blue = 77) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x & 255, y & 255, blue));
    return image;
}

QImage Filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Records what reaches the error routine while it lives.
struct ErrorRecorder {
    ErrorRecorder() {
        // Replaces the application's error routine; the lambda holds this, so the recorder must
        // outlive every event that could raise.
        Application->OnException = [this](QObject* sender, const Exception& error) {
            senders.push_back(sender);
            messages << error.Message();
        };
    }
    // Cleared on destruction so no later error reaches a recorder that is gone.
    ~ErrorRecorder() { Application->OnException = nullptr; }
    std::vector<QObject*> senders;
    QStringList messages;
};

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets every paint through to the widget, so counting changes nothing of
        // what is drawn.
        return false;
    }
    int paints = 0;
};

// A holder with its own background, as the strip and the windows have.
class Holder : public QWidget {
public:
    // With autoFillBackground, Qt paints the holder in kBackground under its children, so any
    // pixel the box leaves alone reads as kBackground.
    explicit Holder(QSize size, QWidget* parent = nullptr) : QWidget(parent) {
        QPalette palette;
        palette.setColor(QPalette::Window, kBackground);
        setPalette(palette);
        setAutoFillBackground(true);
        resize(size);
    }
};

class ImageTest : public ::testing::Test {
protected:
    QString WriteBmp(const QString& name, const QImage& image) {
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(bmp::WriteFile(path, bmp::Bmp24(image)));
        return path;
    }
    QString WriteJpeg(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(WriteTestFile(path, bytes));
        return path;
    }
    // Rendered again once the decodings the first rendering asked for are done.
    static QImage Render(QWidget& widget) {
        // Magenta never comes from a picture or the holder, so a pixel nobody painted fails any
        // check below.
        QImage image(widget.size(), QImage::Format_RGB32);
        image.fill(qRgb(255, 0, 255));
        widget.render(&image);
        // The first render only asks for decodings; SettleDecoding waits for them, and the second
        // render draws their pixels.
        EXPECT_TRUE(SettleDecoding());
        // Filled again so nothing from the first pass can survive into the image returned.
        image.fill(qRgb(255, 0, 255));
        widget.render(&image);
        return image;
    }
    // What a shown window really has on screen after its pending repaints and decodings.
    static QImage OnScreen(QWidget& window) {
        // Posted updates are sent and processed before grabbing, so the screen shows the latest
        // state; the grab is converted to RGB32 so its pixels compare with qRgb values.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(SettleDecoding());
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    static void Flush() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    static void ExpectOnlyBackgroundOutside(const QImage& image, const QRect& placement) {
        // An empty placement contains no point, so the whole image must be background; the ASSERT
        // ends this helper at the first stray pixel.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!placement.contains(x, y)) {
                    ASSERT_EQ(image.pixel(x, y), kBackground) << x << "," << y;
                }
    }
    static const TJPEGImage* Jpeg(const TImage& box) {
        // dynamic_cast gives null when the graphic is not a TJPEGImage; callers use this only on
        // boxes loaded from .jpg files.
        return dynamic_cast<const TJPEGImage*>(box.Picture()->Graphic());
    }

    QTemporaryDir dir_;
};

// A new box is 105 by 105 at the holder's origin, has no flags set, neither claims opaque painting
// nor fills its own background, and gets no native window once shown.
TEST_F(ImageTest, StartsAsAnEmptyWindowlessBoxOf105) {
    Holder holder(QSize(300, 200));
    TImage box(TestEngine(), &holder);
    EXPECT_EQ(box.geometry(), QRect(0, 0, 105, 105));
    EXPECT_TRUE(box.Picture()->IsEmpty());
    EXPECT_FALSE(box.Center() || box.Proportional() || box.Stretch());
    EXPECT_EQ(box.Align(), TImage::TAlign::None);
    EXPECT_FALSE(box.testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_FALSE(box.autoFillBackground());
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    EXPECT_FALSE(box.testAttribute(Qt::WA_NativeWindow));
    EXPECT_EQ(box.internalWinId(), WId(0));
    // An empty box shows the holder's background.
    const QImage shown = Render(holder);
    ExpectOnlyBackgroundOutside(shown, QRect());
}

TEST_F(ImageTest, SmallPictureAtItsOwnSizeInTheMiddleOfAThumbnail) {
    Holder holder(QSize(200, 150));
    TImage box(TestEngine(), &holder);
    box.setGeometry(10, 10, 160, 120);
    box.SetCenter(true);
    box.SetProportional(true);
    const QImage picture = Pattern(80, 60);
    box.Picture()->LoadFromFile(WriteBmp("small.bmp", picture));
    // Centred without stretching, the 80 by 60 picture keeps its size: (160 - 80) / 2 = 40 and
    // (120 - 60) / 2 = 30.
    EXPECT_EQ(box.PlacementRect(), QRect(40, 30, 80, 60));

    const QImage shown = Render(holder);
    // The box sits at 10, 10, so 40, 30 in the box becomes 50, 40 in the holder.
    const QRect placed(50, 40, 80, 60);  // in holder coordinates
    EXPECT_EQ(shown.copy(placed), picture);
    ExpectOnlyBackgroundOutside(shown, placed);
}

TEST_F(ImageTest, OnePixelWiderThanTheThumbnailIsReducedTo160By119) {
    Holder holder(QSize(160, 120));
    TImage box(TestEngine(), &holder);
    box.setGeometry(0, 0, 160, 120);
    box.SetCenter(true);
    box.SetProportional(true);
    const QImage picture = Pattern(161, 120);
    box.Picture()->LoadFromFile(WriteBmp("wide.bmp", picture));
    // Proportional fitting scales by 160 / 161, so the height becomes 120 * 160 / 161 = 119.25,
    // drawn as 119 rows, and centring leaves (120 - 119) / 2 = 0 at the top.
    ASSERT_EQ(box.PlacementRect(), QRect(0, 0, 160, 119));

    const QImage shown = Render(holder);
    // xs and ys give, for each drawn column and row, the source column and row the drawing is
    // expected to pick.
    const std::vector<int> xs = StretchSourceMap(0, 160, 161, 160);
    const std::vector<int> ys = StretchSourceMap(0, 119, 120, 119);
    // Red is the source column here, so the set of reds counts how many distinct source columns
    // reached the screen.
    std::set<int> columns;
    for (int y = 0; y < 119; ++y)
        for (int x = 0; x < 160; ++x) {
            const QRgb pixel = shown.pixel(x, y);
            ASSERT_EQ(pixel, picture.pixel(xs[size_t(x)], ys[size_t(y)])) << x << "," << y;
            columns.insert(qRed(pixel));
        }
    EXPECT_EQ(columns.size(), 160u);  // exactly one column dropped, none blended
    ExpectOnlyBackgroundOutside(shown, QRect(0, 0, 160, 119));
}

TEST_F(ImageTest, WindowSizedBoxEnlargesWithEveryPixelTakenFromThePicture) {
    Holder window(QSize(640, 480));
    TImage box(TestEngine(), &window);
    box.SetAlign(TImage::TAlign::Client);
    box.SetCenter(true);
    box.SetProportional(true);
    box.SetStretch(true);
    const QImage picture = Pattern(7, 5);
    box.Picture()->LoadFromFile(WriteBmp("tiny.bmp", picture));
    window.resize(632, 446);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Client alignment makes the box take the whole 632 by 446 of its resized holder.
    EXPECT_EQ(box.geometry(), QRect(0, 0, 632, 446));
    // Stretching allows the enlargement; the height limits it, and (632 - 624) / 2 = 4 centres it
    // across.
    const QRect placed = box.PlacementRect();
    ASSERT_EQ(placed, QRect(4, 0, 624, 446));  // 446 * 7/5 = 624.4

    const QImage shown = Render(window);
    const std::vector<int> xs = StretchSourceMap(0, placed.width(), 7, placed.width());
    const std::vector<int> ys = StretchSourceMap(0, placed.height(), 5, placed.height());
    std::set<QRgb> seen;
    for (int y = 0; y < placed.height(); ++y)
        for (int x = 0; x < placed.width(); ++x) {
            const QRgb pixel = shown.pixel(placed.x() + x, placed.y() + y);
            ASSERT_EQ(pixel, picture.pixel(xs[size_t(x)], ys[size_t(y)])) << x << "," << y;
            seen.insert(pixel);
        }
    EXPECT_EQ(seen.size(), 35u);  // every source pixel shows, nothing in between
    ExpectOnlyBackgroundOutside(shown, placed);
}

TEST_F(ImageTest, BoxOfNoHeightDrawsNothingAndRaisesNothing) {
    ErrorRecorder errors;
    Holder holder(QSize(200, 100));
    TImage broken(TestEngine(), &holder);
    // A box of zero height has nothing to draw and, as the last checks show, is never decoded, so
    // the broken file's error never comes up.
    broken.setGeometry(0, 10, 100, 0);
    broken.SetCenter(true);
    broken.SetProportional(true);
    broken.SetStretch(true);
    broken.Picture()->LoadFromFile(WriteJpeg("empty.jpg", QByteArray()));  // raises when first drawn
    // A valid JPEG in a box of zero height is the control: it too stays undecoded.
    TImage good(TestEngine(), &holder);
    good.setGeometry(100, 10, 100, 0);
    good.Picture()->LoadFromFile(WriteJpeg("good.jpg", EncodeTestJpeg()));
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    const QImage shown = OnScreen(holder);
    ExpectOnlyBackgroundOutside(shown, QRect());
    ExpectOnlyBackgroundOutside(Render(holder), QRect());
    EXPECT_TRUE(errors.messages.isEmpty());
    EXPECT_FALSE(Jpeg(broken)->IsDecoded());
    EXPECT_FALSE(Jpeg(good)->IsDecoded());
}

TEST_F(ImageTest, ANarrowerPictureLeavesNothingOfThePreviousOne) {
    Holder window(QSize(200, 100));
    TImage box(TestEngine(), &window);
    box.SetAlign(TImage::TAlign::Client);
    box.SetCenter(true);
    box.SetProportional(true);
    box.SetStretch(true);
    // The 40 by 20 picture stretched into 200 by 100 fills the window exactly, so both corners are
    // red.
    box.Picture()->LoadFromFile(WriteBmp("wide.bmp", Filled(40, 20, qRgb(250, 0, 0))));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage before = OnScreen(window);
    ASSERT_EQ(before.pixel(0, 0), qRgb(250, 0, 0));
    ASSERT_EQ(before.pixel(199, 99), qRgb(250, 0, 0));

    const QImage narrow = Pattern(10, 20, 250);
    box.Picture()->LoadFromFile(WriteBmp("narrow.bmp", narrow));
    const QImage after = OnScreen(window);
    // Stretched to the height, 10 by 20 becomes 50 by 100, centred at (200 - 50) / 2 = 75; the red
    // at both sides must be painted over.
    const QRect placed(75, 0, 50, 100);
    ASSERT_EQ(box.PlacementRect(), placed);
    ExpectOnlyBackgroundOutside(after, placed);
    EXPECT_EQ(after.copy(placed), narrow.scaled(50, 100));  // whole-number factors
}

TEST_F(ImageTest, FlagChangesRepaintAndTheCurrentValueDoesNot) {
    Holder window(QSize(200, 100));
    TImage box(TestEngine(), &window);
    box.SetAlign(TImage::TAlign::Client);
    box.Picture()->LoadFromFile(WriteBmp("p.bmp", Filled(20, 10, qRgb(0, 0, 250))));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Flush();
    PaintCounter counter(&box);
    // A box starts with all three flags false, so these sets change nothing and must not repaint.
    box.SetStretch(false);
    box.SetCenter(false);
    box.SetProportional(false);
    Flush();
    EXPECT_EQ(counter.paints, 0);
    // Unstretched, the 20 by 10 picture sits at the top left, leaving the far corner background.
    EXPECT_EQ(OnScreen(window).pixel(199, 99), kBackground);

    box.SetStretch(true);
    Flush();
    EXPECT_GE(counter.paints, 1);
    // Stretched, the picture fills the box, far corner included.
    EXPECT_EQ(OnScreen(window).pixel(199, 99), qRgb(0, 0, 250));
    const int afterStretch = counter.paints;
    box.SetProportional(true);
    box.SetCenter(true);
    const QImage shown = OnScreen(window);
    EXPECT_GT(counter.paints, afterStretch);
    // 20 by 10 scales by exactly 10 into 200 by 100, so proportion and centring still leave it
    // filling the box.
    EXPECT_EQ(box.PlacementRect(), QRect(0, 0, 200, 100));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 0, 250));
}

TEST_F(ImageTest, AlignedBoxFollowsItsHolderAndRepaintsOnResize) {
    Holder window(QSize(300, 100));
    TImage box(TestEngine(), &window);
    box.SetAlign(TImage::TAlign::Client);
    box.SetCenter(true);
    box.SetProportional(true);
    box.SetStretch(true);
    box.Picture()->LoadFromFile(WriteBmp("sq.bmp", Filled(10, 10, qRgb(0, 0, 250))));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The 10 by 10 square fitted into 300 by 100 becomes 100 by 100, centred at x = (300 - 100) /
    // 2 = 100.
    ExpectOnlyBackgroundOutside(OnScreen(window), QRect(100, 0, 100, 100));

    window.resize(100, 300);  // narrowed below the picture's proportions
    QImage shown = OnScreen(window);
    ASSERT_EQ(box.geometry(), QRect(0, 0, 100, 300));
    // Now the width limits it: 100 by 100, centred at (300 - 100) / 2 = 100 down.
    ASSERT_EQ(box.PlacementRect(), QRect(0, 100, 100, 100));
    ExpectOnlyBackgroundOutside(shown, QRect(0, 100, 100, 100));
    EXPECT_EQ(shown.pixel(50, 150), qRgb(0, 0, 250));

    // Without alignment the box keeps its size when the holder changes.
    box.SetAlign(TImage::TAlign::None);
    window.resize(400, 400);
    EXPECT_EQ(box.geometry(), QRect(0, 0, 100, 300));
}

TEST_F(ImageTest, MovedOrResizedBoxRepaintsItsOldAndNewRectangles) {
    Holder window(QSize(300, 200));
    TImage box(TestEngine(), &window);
    box.setGeometry(0, 0, 100, 100);
    box.SetStretch(true);
    box.Picture()->LoadFromFile(WriteBmp("p.bmp", Filled(10, 10, qRgb(250, 0, 250))));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ExpectOnlyBackgroundOutside(OnScreen(window), QRect(0, 0, 100, 100));

    // After each move or resize only the new rectangle may differ from the background, so the old
    // one must have been repainted.
    box.move(150, 50);
    ExpectOnlyBackgroundOutside(OnScreen(window), QRect(150, 50, 100, 100));
    box.resize(40, 30);
    const QImage shown = OnScreen(window);
    ExpectOnlyBackgroundOutside(shown, QRect(150, 50, 40, 30));
    // 189 = 150 + 40 - 1 and 79 = 50 + 30 - 1: the last pixel of the resized box, still stretched
    // over it.
    EXPECT_EQ(shown.pixel(189, 79), qRgb(250, 0, 250));
}

TEST_F(ImageTest, BoxReachingBeyondItsHolderIsClippedToTheHolder) {
    Holder window(QSize(200, 200));
    Holder inner(QSize(100, 100), &window);  // the box's holder, at the window's top left
    TImage box(TestEngine(), &inner);
    // The box spans 50 to 150 in a holder only 100 wide and high, so only 50 by 50 of it can show.
    box.setGeometry(50, 50, 100, 100);
    box.SetStretch(true);
    box.Picture()->LoadFromFile(WriteBmp("red.bmp", Filled(10, 10, qRgb(250, 0, 0))));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ExpectOnlyBackgroundOutside(OnScreen(window), QRect(50, 50, 50, 50));
    // Repaints asked for the whole box, and for a rectangle reaching past the holder, stay clipped
    // just the same.
    box.update();
    box.update(QRect(40, 40, 60, 60));
    ExpectOnlyBackgroundOutside(OnScreen(window), QRect(50, 50, 50, 50));
}

TEST_F(ImageTest, DecodingErrorIsHandledInThePaintAndNotRaisedAgain) {
    ErrorRecorder errors;
    Holder window(QSize(320, 120));
    TImage broken(TestEngine(), &window);
    broken.setGeometry(0, 0, 160, 120);
    // Empty bytes cannot decode, so the first paint of this box hits an error.
    broken.Picture()->LoadFromFile(WriteJpeg("empty.jpg", QByteArray()));
    TImage good(TestEngine(), &window);
    good.setGeometry(160, 0, 160, 120);
    good.SetCenter(true);
    good.SetProportional(true);
    good.Picture()->LoadFromFile(WriteBmp("good.bmp", Filled(20, 10, qRgb(0, 0, 250))));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QImage shown = OnScreen(window);
    // The error reaches the error routine once, with the broken box as sender.
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_TRUE(errors.messages[0].startsWith(QStringLiteral("JPEG エラー #")));
    EXPECT_EQ(errors.senders[0], &broken);
    // Proportional without stretching leaves the 20 by 10 picture at its size, centred at 160 +
    // (160 - 20) / 2 = 230 and (120 - 10) / 2 = 55.
    ExpectOnlyBackgroundOutside(shown, QRect(230, 55, 20, 10));  // the other box still painted
    EXPECT_EQ(shown.pixel(240, 60), qRgb(0, 0, 250));

    // Painting both boxes again must not raise the broken box's error a second time.
    broken.update();
    good.update();
    shown = OnScreen(window);
    EXPECT_EQ(errors.messages.size(), 1);
    ExpectOnlyBackgroundOutside(shown, QRect(230, 55, 20, 10));
}

TEST_F(ImageTest, ATruncatedJpegDrawsWhatItsDecodingLeft) {
    ErrorRecorder errors;
    TestJpegOptions options;
    options.width = 64;
    options.height = 48;
    QByteArray bytes = EncodeTestJpeg(options);
    // Cutting a third of the bytes leaves the decoder short of data.
    bytes.chop(bytes.size() / 3);
    Holder window(QSize(64, 48));
    TImage box(TestEngine(), &window);
    box.SetAlign(TImage::TAlign::Client);
    box.Picture()->LoadFromFile(WriteJpeg("cut.jpg", bytes));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage shown = OnScreen(window);
    // No error is raised; whatever the decoding produced is drawn, and the window, the picture's
    // own size, shows exactly those pixels.
    EXPECT_TRUE(errors.messages.isEmpty());
    ASSERT_TRUE(Jpeg(box)->IsDecoded());
    EXPECT_EQ(shown, ToQImage(*box.Picture()->Graphic()->PixelsForDrawing()));
}

TEST_F(ImageTest, ABoxShowsTheBackgroundUntilItsPixelsArriveThenTheScaledDecode) {
    ErrorRecorder errors;
    Holder holder(QSize(200, 150));
    TImage box(TestEngine(), &holder);
    box.setGeometry(20, 15, 160, 120);
    box.SetCenter(true);
    box.SetProportional(true);
    const QByteArray bytes = EncodeTestJpeg({.width = 403, .height = 277});
    box.Picture()->LoadFromFile(WriteJpeg("photo.jpg", bytes));
    // The placement in holder coordinates, to compare with renders of the holder below.
    const QRect placement = box.PlacementRect().translated(box.pos());

    QImage first(holder.size(), QImage::Format_RGB32);
    holder.render(&first);  // asks for the pixels; nothing half-done is shown
    ExpectOnlyBackgroundOutside(first, QRect());
    EXPECT_FALSE(Jpeg(box)->IsDecoded());

    const QImage shown = Render(holder);
    EXPECT_TRUE(Jpeg(box)->IsDecoded());
    EXPECT_TRUE(errors.messages.isEmpty());
    TBitmapImage full;
    // A full decode done outside the box gives the pixels the scaled drawing is checked against.
    DecodeJPEG(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()),
               TJPEGPixelFormat::jf24Bit, full);
    const QImage expected = StretchPart(full, placement.size(), QRect(QPoint(0, 0), placement.size()));
    EXPECT_TRUE(shown.copy(placement) == expected);
    ExpectOnlyBackgroundOutside(shown, placement);
}

TEST_F(ImageTest, AThumbnailOfAHugeClaimedPictureNeedsNoFullSizeBitmap) {
    ErrorRecorder errors;
    Holder holder(QSize(200, 150));
    TImage box(TestEngine(), &holder);
    box.setGeometry(20, 15, 160, 120);
    box.SetCenter(true);
    box.SetProportional(true);
    // 1.5 GB of pixels claimed by a file of a few hundred bytes.
    const QByteArray tiny = ClaimJpegSize(EncodeTestJpeg({.width = 16, .height = 16}), 6000, 4000);
    box.Picture()->LoadFromFile(WriteJpeg("claims.jpg", tiny));
    // The cache's size before drawing; the same size afterwards shows the cache did not grow for
    // this thumbnail.
    const std::size_t cached = TestEngine().Pixels().Bytes();
    Render(holder);
    EXPECT_TRUE(Jpeg(box)->IsDecoded());
    EXPECT_TRUE(errors.messages.isEmpty());  // missing data is only a warning
    EXPECT_EQ(TestEngine().Pixels().Bytes(), cached);
}

TEST_F(ImageTest, AWindowFillingBoxReFitsAfterAResizeWithoutDecodingAgain) {
    Holder window(QSize(300, 200));
    TImage box(TestEngine(), &window);
    box.SetCenter(true);
    box.SetAlign(TImage::TAlign::Client);
    box.SetStretch(true);
    box.SetProportional(true);
    const QByteArray bytes = EncodeTestJpeg({.width = 640, .height = 480});
    box.Picture()->LoadFromFile(WriteJpeg("photo.jpg", bytes));
    // Draws once and waits, so the full-size decode is done before the resizes.
    Render(window);
    TBitmapImage full;
    DecodeJPEG(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()),
               TJPEGPixelFormat::jf24Bit, full);
    // Three holder sizes of different proportions, each fitted again from the same full-size
    // pixels.
    for (const QSize size : {QSize(500, 400), QSize(120, 300), QSize(901, 333)}) {
        window.resize(size);
        QImage shown(size, QImage::Format_RGB32);
        window.render(&shown);  // at once: the full-size pixels are in the cache
        const QRect placement = box.PlacementRect();
        EXPECT_TRUE(shown.copy(placement) == StretchPart(full, placement.size(), QRect(QPoint(0, 0), placement.size())))
            << size.width() << " x " << size.height();
    }
    // None of the resizes queued a decoding.
    EXPECT_EQ(TestEngine().Scheduler().Pending(), 0);
}

TEST_F(ImageTest, JpegScrolledOutOfViewIsDecodedOnlyWhenScrolledIn) {
    QScrollArea area;
    area.resize(220, 200);
    // Owned by the scroll area once setWidget runs; the two boxes on it are destroyed before the
    // area is.
    auto* strip = new Holder(QSize(180, 2000));
    TImage near(TestEngine(), strip);
    near.setGeometry(0, 0, 160, 120);
    TImage far(TestEngine(), strip);
    far.setGeometry(0, 1800, 160, 120);
    far.SetCenter(true);
    far.SetProportional(true);
    const QString file = WriteJpeg("photo.jpg", EncodeTestJpeg());
    near.Picture()->LoadFromFile(file);
    far.Picture()->LoadFromFile(file);
    area.setWidget(strip);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    Flush();
    ASSERT_TRUE(SettleDecoding());
    EXPECT_TRUE(Jpeg(near)->IsDecoded());
    EXPECT_FALSE(Jpeg(far)->IsDecoded());

    // At 1000 the view of about 200 rows ends near 1200, short of the far box at 1800.
    area.verticalScrollBar()->setValue(1000);  // still short of it
    Flush();
    ASSERT_TRUE(SettleDecoding());
    EXPECT_FALSE(Jpeg(far)->IsDecoded());

    // At the bottom the far box comes into view and must be decoded and drawn.
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    const QImage shown = OnScreen(area);
    ASSERT_TRUE(Jpeg(far)->IsDecoded());
    // A point 5 pixels into the far box's picture, in the coordinates of the area the grab was
    // taken from.
    const QPoint farOnScreen = far.mapTo(&area, far.PlacementRect().topLeft());
    EXPECT_NE(shown.pixel(farOnScreen + QPoint(5, 5)), kBackground);
}

TEST_F(ImageTest, ClickIsPressAndReleaseOverTheSameBox) {
    Holder window(QSize(300, 200));
    TImage box(TestEngine(), &window);
    box.setGeometry(10, 10, 160, 120);
    int clicks = 0;
    TImage* sender = nullptr;
    box.OnClick = [&](TImage* s) {
        ++clicks;
        sender = s;
    };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sender, &box);

    // A press without a release over the box is no click.
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(200, 20));  // released outside
    EXPECT_EQ(clicks, 1);

    // Only the left button clicks.
    QTest::mouseClick(&box, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks, 1);

    // As the window system delivers it: press, release, double click, release.
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(clicks, 2);  // a double click clicks once
}

TEST_F(ImageTest, ClickHandlerMayFreeTheBoxAndItsErrorsGoToTheErrorRoutine) {
    ErrorRecorder errors;
    Holder window(QSize(300, 200));
    // Made with new because the click handler deletes it; a deleted child leaves its parent's
    // list, so the window does not free it again.
    auto* box = new TImage(TestEngine(), &window);
    box->OnClick = [](TImage* self) {
        delete self;
        throw EInvalidGraphic(QStringLiteral("after"));
    };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The box is deleted and then a throw comes from inside its own click; the message still
    // arrives at the error routine.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(errors.messages, QStringList{QStringLiteral("after")});
    EXPECT_TRUE(window.findChildren<TImage*>().isEmpty());
}

TEST_F(ImageTest, HintIsTheTooltipAndCursorIsKept) {
    Holder window(QSize(300, 200));
    TImage box(TestEngine(), &window);
    // The hint is kept as given, doubled slash included, and also becomes the tooltip.
    box.SetHint(QStringLiteral("/pics//a.jpg"));
    box.SetCursor(Qt::PointingHandCursor);
    EXPECT_EQ(box.toolTip(), QStringLiteral("/pics//a.jpg"));
    EXPECT_EQ(box.Hint(), QStringLiteral("/pics//a.jpg"));
    EXPECT_EQ(box.Cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(ImageTest, CopiedPictureRepaintsTheBox) {
    Holder window(QSize(100, 100));
    TImage source(TestEngine(), &window);
    // The source box has no area, so only the other box can colour the middle of the window.
    source.setGeometry(0, 0, 0, 0);
    source.Picture()->LoadFromFile(WriteBmp("s.bmp", Filled(10, 10, qRgb(250, 250, 0))));
    TImage box(TestEngine(), &window);
    box.SetAlign(TImage::TAlign::Client);
    box.SetStretch(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(OnScreen(window).pixel(50, 50), kBackground);
    // Given the source's picture, the box shows its yellow stretched over the window; given
    // nullptr, it shows the background again.
    box.SetPicture(source.Picture());
    EXPECT_EQ(OnScreen(window).pixel(50, 50), qRgb(250, 250, 0));
    box.SetPicture(nullptr);
    EXPECT_EQ(OnScreen(window).pixel(50, 50), kBackground);
}

}  // namespace
