// quimbly-render render --ratio: a logical box drawn at a device pixel ratio
// and written at its device size, every device pixel from the picture.
#include <gtest/gtest.h>

#include <QImage>

#include "drawing/placement.h"
#include "drawing/stretch_draw.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/device_pixels.h"
#include "tests/tools/render_fixture.h"

namespace {

// No state beyond RenderFixture; the picture is written by the test itself.
class RenderRatio : public RenderFixture {};

TEST_F(RenderRatio, BoxIsWrittenAtItsDeviceSizeWithThePlacementOnDevicePixels) {
    const QImage picture = NoiseImage(161, 120);  // one pixel wider than the box
    ASSERT_TRUE(bmp::WriteFile(Path("p.bmp"), bmp::Bmp24(picture)));
    struct Case {
        const char* ratio;
        QSize box;
        QStringList flags;
        QSize device;
    };
    // The device size is the box times the ratio, rounded: 203 * 1.5 = 304.5 gives 305 and 149 *
    // 1.5 = 223.5 gives 224.
    const Case cases[] = {
        {"1", {160, 120}, {"--center", "--proportional"}, {160, 120}},
        {"2", {160, 120}, {"--center", "--proportional"}, {320, 240}},
        {"1.5", {160, 120}, {"--center", "--proportional"}, {240, 180}},
        {"1.5", {203, 149}, {"--center", "--proportional", "--stretch"}, {305, 224}},
        {"2", {100, 300}, {"--center", "--proportional"}, {200, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        // The ratio is parsed from the same string the tool receives, so the expected sizes use
        // the same value.
        const qreal ratio = QString::fromLatin1(c.ratio).toDouble();
        TPlacementFlags flags;
        flags.center = true;
        flags.proportional = true;
        flags.stretch = c.flags.contains("--stretch");
        QStringList arguments{"render", Path("p.bmp"), QString::number(c.box.width()), QString::number(c.box.height()),
                              Path("out.ppm"), "--background", "0C22C8", "--ratio", c.ratio};
        arguments << c.flags;
        const TestProcessResult run = Run(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        const TestPnm out = ReadTestPnm(Path("out.ppm"));
        ASSERT_TRUE(out.valid);
        ASSERT_EQ(QSize(out.width, out.height), c.device);
        // The expected placement scales the picture to device pixels first: at ratio 1.5, 161 *
        // 1.5 = 241.5 rounds to 242 and 120 * 1.5 gives 180, then those are placed in the device
        // box.
        const QRect placement = PlacementRect(qRound(161 * ratio), qRound(120 * ratio), c.device.width(),
                                              c.device.height(), flags);
        int mismatches = 0;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                // The PNM pixels are packed three bytes per pixel with no row padding, so pixel
                // (x, y) starts at (y * width + x) * 3.
                const auto* rgb = reinterpret_cast<const uchar*>(out.rgb.constData()) + (y * out.width + x) * 3;
                // Inside the placement each device pixel must equal the source pixel
                // StretchSourceIndex maps it back to; outside it must be the background 0C22C8.
                const QRgb expected =
                    placement.contains(x, y)
                        ? picture.pixel(StretchSourceIndex(x - placement.x(), 161, placement.width()),
                                        StretchSourceIndex(y - placement.y(), 120, placement.height()))
                        : qRgb(0x0C, 0x22, 0xC8);
                if (qRgb(rgb[0], rgb[1], rgb[2]) != expected)
                    ++mismatches;
            }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST_F(RenderRatio, ARatioThatIsNotAPositiveNumberIsAUsageError) {
    ASSERT_TRUE(bmp::WriteFile(Path("p.bmp"), bmp::Bmp24(NoiseImage(4, 4))));
    // Zero, a negative value, text, an empty string, a value beyond the double range and nan each
    // end as a usage error, exit code 2.
    for (const char* ratio : {"0", "-1", "abc", "", "1e400", "nan"}) {
        SCOPED_TRACE(ratio);
        EXPECT_EQ(Run({"render", Path("p.bmp"), "10", "10", Path("out.ppm"), "--ratio", ratio}).exitCode, 2);
    }
    // "--ratio" with no value after it is a usage error too.
    EXPECT_EQ(Run({"render", Path("p.bmp"), "10", "10", Path("out.ppm"), "--ratio"}).exitCode, 2);
    // Within the bound in logical pixels, beyond it in device pixels.
    EXPECT_EQ(Run({"render", Path("p.bmp"), "12000", "12000", Path("out.ppm"), "--ratio", "2"}).exitCode, 2);
}

}  // namespace
