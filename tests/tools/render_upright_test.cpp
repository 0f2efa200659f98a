// quimbly-render shows photos upright, as the viewer does; --as-stored gives
// the pixels as stored, for comparing with djpeg.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>

#include "tests/support/jpeg_fixtures.h"
#include "tests/tools/render_fixture.h"

namespace {

// Copies row by row because a QImage row is padded to a multiple of four bytes: at width 23 a row
// holds 69 bytes of pixels in 72.
QImage ToImage(const TestPnm& pnm) {
    QImage image(pnm.width, pnm.height, QImage::Format_RGB888);
    for (int y = 0; y < pnm.height; ++y)
        std::memcpy(image.scanLine(y), pnm.rgb.constData() + qsizetype{y} * pnm.width * 3, std::size_t(pnm.width) * 3);
    return image;
}

class RenderUpright : public RenderFixture {};

TEST_F(RenderUpright, DecodeWritesTheUprightPixelsAndSize) {
    const QByteArray stored = EncodeTestJpeg({.width = 23, .height = 14});
    ASSERT_TRUE(WriteTestFile(Path("stored.jpg"), stored));
    // djpeg's decoding of the file as stored is the reference every orientation is compared with.
    const QImage djpeg = ToImage(DjpegDecode(Path("stored.jpg"), Path("djpeg.ppm")));
    ASSERT_FALSE(djpeg.isNull());
    // Covers all eight EXIF orientations; orientations 5 to 8 swap width and height, so the size
    // line reads "14 23 24".
    for (int orientation = 1; orientation <= 8; ++orientation) {
        ASSERT_TRUE(WriteTestFile(Path("o.jpg"), WithExifOrientation(stored, orientation)));
        const QImage expected = TurnedUpright(djpeg, orientation);
        const QByteArray size = QByteArray::number(expected.width()) + ' ' + QByteArray::number(expected.height());
        // Into a file (rows streamed) and onto standard output (the whole picture).
        const TestProcessResult toFile = Run({"decode", Path("o.jpg"), Path("out.ppm")});
        EXPECT_EQ(toFile.out, size + " 24\n") << orientation;
        EXPECT_TRUE(ToImage(ReadTestPnm(Path("out.ppm"))) == expected) << orientation;
        // The shell redirects standard output to a file; with sh -c, "$0" takes the binary path
        // and exec replaces the shell with it.
        const TestProcessResult toPipe = RunTestProcess(
            "/bin/sh", {"-c", R"sh(exec "$0" decode "$1" - > "$2")sh", QStringLiteral(QUIMBLY_BIN_DIR "/quimbly-render"),
                        Path("o.jpg"), Path("piped.ppm")});
        EXPECT_EQ(toPipe.err, size + " 24\n") << orientation;
        EXPECT_TRUE(ToImage(ReadTestPnm(Path("piped.ppm"))) == expected) << orientation;
        // As stored: what djpeg gives.
        const TestProcessResult asStored = Run({"decode", Path("o.jpg"), Path("stored.ppm"), "--as-stored"});
        // With --as-stored the size stays 23 14 whatever the orientation.
        EXPECT_EQ(asStored.out, "23 14 24\n") << orientation;
        EXPECT_TRUE(ToImage(ReadTestPnm(Path("stored.ppm"))) == djpeg) << orientation;
    }
}

// A box of the picture's own size shows its pixels one for one.
TEST_F(RenderUpright, RenderPaintsTheUprightPicture) {
    const QByteArray stored = EncodeTestJpeg({.width = 30, .height = 17});
    ASSERT_TRUE(WriteTestFile(Path("stored.jpg"), stored));
    const QImage djpeg = ToImage(DjpegDecode(Path("stored.jpg"), Path("djpeg.ppm")));
    for (const int orientation : {3, 6, 7}) {
        ASSERT_TRUE(WriteTestFile(Path("o.jpg"), WithExifOrientation(stored, orientation, true)));
        const QImage expected = TurnedUpright(djpeg, orientation);
        const QString w = QString::number(expected.width()), h = QString::number(expected.height());
        // The box is exactly the upright size, so the picture fills it with no scaling.
        EXPECT_EQ(Run({"render", Path("o.jpg"), w, h, Path("box.ppm")}).exitCode, 0);
        EXPECT_TRUE(ToImage(ReadTestPnm(Path("box.ppm"))) == expected) << orientation;
        // As stored, the box takes the stored 30 by 17 and the pixels must match djpeg.
        EXPECT_EQ(Run({"render", Path("o.jpg"), "30", "17", Path("box.ppm"), "--as-stored"}).exitCode, 0);
        EXPECT_TRUE(ToImage(ReadTestPnm(Path("box.ppm"))) == djpeg) << orientation;
    }
}

}  // namespace
