// The slide show on screens of device pixel ratio 1.5 and 2 (the offscreen
// platform's screens of tests/support/screens.json): each slide fills every
// device pixel of its box from the picture, placed by the fitting rule on
// device pixels, the picture decoded ahead as well as the first one.
#include <gtest/gtest.h>

#include <QScreen>
#include <QScrollBar>

#include "browser/frm_main.h"
#include "slideshow/frm_slide.h"
#include "tests/slideshow/slide_fixture.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/decode_wait.h"
#include "tests/support/device_pixels.h"
#include "tests/support/jpeg_fixtures.h"
#include "toolkit/image.h"

namespace {

class SlideShowDeviceRatio : public SlideFixture, public ::testing::WithParamInterface<qreal> {};

// The slide box as the screen shows it, and what it must show.
void ExpectSlide(const QString& path) {
    TImage& box = *frmSlide->imgSlide;
    const QImage shot = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ExpectBoxOnDevicePixels(shot, FullDecode(path), QPoint(0, 0), box.size(), {true, true, true},
                            box.devicePixelRatioF(), box.palette().color(box.backgroundRole()).rgb());
}

}  // namespace

// A photo larger than the box, a portrait one and a noise bitmap. The first
// slide is waited for; the second was decoded ahead while the first showed and
// is on every device pixel at its first paint.
TEST_P(SlideShowDeviceRatio, EverySlideFillsEveryDevicePixel) {
    const qreal ratio = GetParam();
    QScreen* screen = ScreenOfRatio(ratio);
    ASSERT_NE(screen, nullptr) << "run with the three screens of tests/support/screens.json";
    const QStringList paths = {ProgramDir() + "wide.jpg", ProgramDir() + "tall.jpg", ProgramDir() + "noise.bmp"};
    ASSERT_TRUE(WriteTestFile(paths[0], EncodePhotoJpeg(1203, 811, 90, 7)));
    ASSERT_TRUE(WriteTestFile(paths[1], EncodePhotoJpeg(421, 733, 90, 8)));
    ASSERT_TRUE(WriteTestFile(paths[2], bmp::Bmp24(NoiseImage(917, 619))));
    frmMain->show();
    frmMain->SetBounds(screen->geometry().x() + 40, 30, 800, 600);  // the slide show opens centred on it
    BuildStripOf(paths);
    WithSlideShow([&] {
        ASSERT_EQ(frmSlide->devicePixelRatioF(), ratio);
        frmSlide->imgSlide->grab();
        ASSERT_TRUE(SettleDecoding());  // the first slide, and the second decoded ahead
        ExpectSlide(paths[0]);
        frmSlide->scbSlide->setValue(2);
        ExpectSlide(paths[1]);  // no waiting
        frmSlide->scbSlide->setValue(3);
        ExpectSlide(paths[2]);
    });
}

INSTANTIATE_TEST_SUITE_P(Ratios, SlideShowDeviceRatio, ::testing::Values(1.5, 2.0),
                         [](const ::testing::TestParamInfo<qreal>& info) {
                             return info.param == 2 ? std::string("Two") : std::string("OneAndAHalf");
                         });
