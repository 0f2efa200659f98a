// Picture boxes on screens of device pixel ratio 1, 1.5 and 2 (the offscreen
// platform set up with three such screens, tests/support/screens.json): every
// device pixel of a box comes from the picture, placed by the fitting rule on
// device pixels; a window moved to another screen draws again at its ratio.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <functional>

#include "picture/picture.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/decode_wait.h"
#include "tests/support/device_pixels.h"
#include "tests/support/exif_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/test_engine.h"
#include "toolkit/image.h"

namespace {

const QRgb kBackground = qRgb(12, 200, 34);

QByteArray PaletteBitmap(int width, int height) {
    return bmp::Bmp8(width, height, bmp::TestPalette(256),
                     bmp::Grid(width, height, [](int x, int y) { return std::uint32_t((x * 7 + y * 13) % 256); }));
}

struct Case {
    const char* name;
    std::function<QByteArray()> bytes;
    const char* suffix;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Larger and smaller than the thumbnail box, portrait, turned by Exif, a palette.
const Case kCases[] = {
    {"large noise bitmap", [] { return bmp::Bmp24(NoiseImage(403, 277)); }, ".bmp"},
    {"small noise bitmap", [] { return bmp::Bmp24(NoiseImage(61, 45)); }, ".bmp"},
    {"palette bitmap", [] { return PaletteBitmap(97, 131); }, ".bmp"},
    {"landscape photo", [] { return EncodePhotoJpeg(641, 427, 90, 3); }, ".jpg"},
    {"portrait photo", [] { return EncodePhotoJpeg(300, 533, 90, 4); }, ".jpg"},
    {"photo turned by Exif", [] { return WithExifOrientation(EncodePhotoJpeg(500, 281, 90, 5), 6); }, ".jpg"},
    {"small photo", [] { return EncodeTestJpeg({.width = 101, .height = 53}); }, ".jpg"},
};

// A top-level holder with its own background, as the strip and the windows have.
class Holder : public QWidget {
public:
    explicit Holder(QSize size) {
        QPalette palette;
        palette.setColor(QPalette::Window, kBackground);
        setPalette(palette);
        setAutoFillBackground(true);
        resize(size);
    }
    void MoveTo(qreal ratio) {
        QScreen* screen = ScreenOfRatio(ratio);
        ASSERT_NE(screen, nullptr) << ratio;
        move(screen->geometry().topLeft() + QPoint(40, 30));
        QCoreApplication::processEvents();
        ASSERT_EQ(devicePixelRatioF(), ratio);
    }
    // The window painted at its ratio, device pixel for device pixel, once its
    // repaints and the decodings they asked for are done.
    QImage OnScreen() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(SettleDecoding());
        return grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

class DeviceRatio : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::screens().size(), 3) << "run with the three screens of tests/support/screens.json";
        path_ = dir_.filePath(QStringLiteral("picture") + QString::fromLatin1(GetParam().suffix));
        ASSERT_TRUE(WriteTestFile(path_, GetParam().bytes()));
        full_ = FullDecode(path_);
        ASSERT_FALSE(full_.isNull());
    }
    QTemporaryDir dir_;
    QString path_;
    QImage full_;
};

const qreal kRatios[] = {1, 1.5, 2, 1};

// A thumbnail: 160 x 120 at 8, 8, reduced only when larger; the window moves
// from screen to screen and draws again at each one's ratio.
TEST_P(DeviceRatio, ThumbnailFillsEveryDevicePixelOnEachScreen) {
    Holder holder(QSize(176, 136));
    holder.MoveTo(1);
    TImage box(TestEngine(), &holder);
    box.setGeometry(8, 8, 160, 120);
    box.SetCenter(true);
    box.SetProportional(true);
    box.SetThumbnail(true);
    box.Picture()->LoadFromFile(path_);
    holder.show();
    for (qreal ratio : kRatios) {
        SCOPED_TRACE(ratio);
        holder.MoveTo(ratio);
        ExpectBoxOnDevicePixels(holder.OnScreen(), full_, box.pos(), box.size(), {true, true, false}, ratio,
                                kBackground);
    }
}

// A picture window's box fills its client area, all three flags on, at a
// size whose device size is fractional at 1.5.
TEST_P(DeviceRatio, WindowBoxFillsEveryDevicePixelOnEachScreen) {
    Holder holder(QSize(203, 149));
    holder.MoveTo(1);
    TImage box(TestEngine(), &holder);
    box.SetAlign(TImage::TAlign::Client);
    box.SetCenter(true);
    box.SetProportional(true);
    box.SetStretch(true);
    box.Picture()->LoadFromFile(path_);
    holder.show();
    for (qreal ratio : kRatios) {
        SCOPED_TRACE(ratio);
        holder.MoveTo(ratio);
        ExpectBoxOnDevicePixels(holder.OnScreen(), full_, QPoint(0, 0), holder.size(), {true, true, true}, ratio,
                                kBackground);
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, DeviceRatio, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

}  // namespace
