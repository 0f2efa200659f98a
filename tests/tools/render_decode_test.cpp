// quimbly-render decode: output, exit status and messages.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <sys/stat.h>

#include "tests/support/bmp_fixtures.h"
#include "tests/support/colour_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/tools/render_fixture.h"

extern "C" {
#include <jerror.h>
}

namespace {

// Runs the tool as decode FILE OUT.ppm, always writing out.ppm in the fixture's folder.
class RenderDecode : public RenderFixture {
protected:
    TestProcessResult Decode(const QString& file) { return Run({"decode", file, Path("out.ppm")}); }
};

TEST_F(RenderDecode, WritesThePixelsAndPrintsSizeAndDepth) {
    TestJpegOptions options;
    options.width = 13;
    options.height = 7;
    ASSERT_TRUE(WriteTestFile(Path("a.jpg"), EncodeTestJpeg(options)));
    const TestProcessResult run = Decode(Path("a.jpg"));
    EXPECT_EQ(run.exitCode, 0);
    // Standard output gets width, height and bit depth, so a 13×7 colour JPEG prints 13 7 24.
    EXPECT_EQ(run.out, "13 7 24\n");
    const TestPnm pnm = ReadTestPnm(Path("out.ppm"));
    ASSERT_TRUE(pnm.valid);
    EXPECT_EQ(pnm.width, 13);
    EXPECT_EQ(pnm.height, 7);
}

// Names that are not UTF-8 are read and written by their own bytes. (The
// shell hands over the bytes: Qt's process arguments would convert them.)
TEST_F(RenderDecode, NamesThatAreNotUtf8AreUsedByTheirBytes) {
    ASSERT_TRUE(WriteTestFile(Path("a.jpg"), EncodeTestJpeg()));
    // Each name carries one byte that isn't valid UTF-8 on its own.
    const QByteArray folder = QFile::encodeName(dir_.path()) + '/';
    const QByteArray input = folder + "caf\xE9.jpg";
    const QByteArray output = folder + "out\xE9.ppm";
    ASSERT_EQ(std::rename((folder + "a.jpg").constData(), input.constData()), 0);
    // The shell gets the tool as $0 and the folder as $1 and builds each name with printf, so the
    // arguments reach the tool as raw bytes rather than as Qt's converted text.
    const TestProcessResult run = RunTestProcess(
        "/bin/sh", {"-c", R"sh(exec "$0" decode "$1$(printf 'caf\351.jpg')" "$1$(printf 'out\351.ppm')")sh",
                    QStringLiteral(QUIMBLY_BIN_DIR "/quimbly-render"), QFile::decodeName(folder)});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.out, "48 32 24\n");
    struct stat written {};
    EXPECT_EQ(::stat(output.constData(), &written), 0);
    // 48×32 pixels at 3 bytes each is 4608 bytes; the PPM header makes the file larger still.
    EXPECT_GT(written.st_size, 48 * 32 * 3);
    // Removed here: the temporary folder's own clean-up goes by Qt's names and would miss them.
    std::remove(input.constData());
    std::remove(output.constData());
}

// Wraps the PNM's packed RGB rows, 3 bytes per pixel with no padding, then converts them to RGB32.
// The conversion returns a new image that doesn't point into pnm's buffer and compares on equal
// terms with the expected images.
QImage PnmImage(const TestPnm& pnm) {
    QImage rgb(reinterpret_cast<const uchar*>(pnm.rgb.constData()), pnm.width, pnm.height, pnm.width * 3,
               QImage::Format_RGB888);
    return rgb.convertToFormat(QImage::Format_RGB32);
}

// A photo with a profile is written in sRGB, as lcms2 converts djpeg's
// pixels; --as-stored writes djpeg's own.
TEST_F(RenderDecode, TaggedPhotosAreWrittenConvertedUnlessAsStored) {
    const QByteArray profile = DisplayP3Profile();
    ASSERT_TRUE(WriteTestFile(Path("p3.jpg"), CjpegWithProfile(EncodePhotoJpeg(97, 61, 90, 2), profile, dir_.path())));
    // djpeg's output is the stored pixels; lcms2 converting them from the embedded profile gives
    // what the tool must write by default.
    const QImage stored = PnmImage(DjpegDecode(Path("p3.jpg"), Path("djpeg.ppm")));
    const QImage converted = ConvertedByLcms(stored, profile);
    // The two must differ, or the test couldn't tell a conversion from none.
    ASSERT_NE(converted, stored);
    for (const bool asStored : {false, true}) {
        QStringList arguments{"decode", Path("p3.jpg"), Path("out.ppm")};
        if (asStored)
            arguments << "--as-stored";
        const TestProcessResult run = Run(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        const TestPnm pnm = ReadTestPnm(Path("out.ppm"));
        ASSERT_TRUE(pnm.valid);
        EXPECT_EQ(PnmImage(pnm), asStored ? stored : converted) << asStored;
    }
}

// render --display-profile draws for a screen of that profile: tagged photos
// converted from their profile, untagged ones from sRGB; --as-stored converts
// nothing; a profile that makes no sense is sRGB; one that cannot be read fails.
TEST_F(RenderDecode, RenderDrawsForTheDisplayProfileNamed) {
    const QByteArray p3 = DisplayP3Profile();
    const QByteArray adobe = AdobeRgbProfile();
    const QByteArray photo = EncodePhotoJpeg(97, 61, 90, 2);
    ASSERT_TRUE(WriteTestFile(Path("p3.jpg"), CjpegWithProfile(photo, p3, dir_.path())));
    ASSERT_TRUE(WriteTestFile(Path("plain.jpg"), photo));
    ASSERT_TRUE(WriteTestFile(Path("adobe.icc"), adobe));
    // 900 bytes of one letter can't parse as a profile.
    ASSERT_TRUE(WriteTestFile(Path("junk.icc"), QByteArray(900, 'j')));
    const QImage stored = PnmImage(DjpegDecode(Path("plain.jpg"), Path("djpeg.ppm")));
    const QImage tagged = PnmImage(DjpegDecode(Path("p3.jpg"), Path("djpeg.ppm")));  // cjpeg made it anew
    const QSize box(40, 30);
    const auto scaled = [&](const QImage& image) { return ScaledByRule(image, box, QRect(QPoint(0, 0), box)); };
    // Each expected image is djpeg's pixels converted by lcms2, then scaled by the tool's rule to
    // 40×30 with --stretch. For Adobe RGB, tagged photos are converted from P3 and untagged ones
    // from sRGB, given as an empty profile; as-stored is only scaled. With the junk profile the
    // screen counts as sRGB: the tagged photo goes from P3 to sRGB and the untagged one stays as
    // decoded.
    const struct {
        const char* file;
        const char* profile;
        bool asStored;
        QImage expected;
    } cases[] = {
        {"p3.jpg", "adobe.icc", false, scaled(ConvertedByLcms(tagged, p3, adobe))},
        {"plain.jpg", "adobe.icc", false, scaled(ConvertedByLcms(stored, {}, adobe))},
        {"p3.jpg", "adobe.icc", true, scaled(tagged)},
        {"p3.jpg", "junk.icc", false, scaled(ConvertedByLcms(tagged, p3))},
        {"plain.jpg", "junk.icc", false, scaled(stored)},
    };
    for (const auto& c : cases) {
        QStringList arguments{"render", Path(c.file), "40", "30", Path("out.ppm"), "--stretch", "--display-profile",
                              Path(c.profile)};
        if (c.asStored)
            arguments << "--as-stored";
        const TestProcessResult run = Run(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        const TestPnm pnm = ReadTestPnm(Path("out.ppm"));
        ASSERT_TRUE(pnm.valid);
        EXPECT_EQ(PnmImage(pnm), c.expected) << c.file << " for " << c.profile << (c.asStored ? " as stored" : "");
    }
    // A profile file that doesn't exist makes the run fail with status 1 and a message naming the
    // file.
    const TestProcessResult missing =
        Run({"render", Path("p3.jpg"), "40", "30", Path("out.ppm"), "--display-profile", Path("none.icc")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("none.icc")) << missing.err.constData();
}

// A zero-byte BMP decodes as an empty picture: status 0, all three numbers zero, and no output
// file.
TEST_F(RenderDecode, EmptyPicturePrintsZerosAndWritesNothing) {
    ASSERT_TRUE(WriteTestFile(Path("empty.bmp"), {}));
    const TestProcessResult run = Decode(Path("empty.bmp"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "0 0 0\n");
    EXPECT_FALSE(QFileInfo::exists(Path("out.ppm")));
}

TEST_F(RenderDecode, PalettePicturesAreExpandedToRgb) {
    const std::vector<QRgb> palette{qRgb(255, 0, 0), qRgb(0, 128, 255), qRgb(9, 8, 7)};
    // A 3×2 8-bit palette BMP with rows of indices 0 1 2 and 2 1 0. The output expands each index
    // to its palette colour, 3 bytes per pixel and 18 in all, while the printed depth stays the
    // source's 8.
    ASSERT_TRUE(WriteTestFile(Path("p.bmp"), bmp::Bmp8(3, 2, palette, {0, 1, 2, 2, 1, 0})));
    const TestProcessResult run = Decode(Path("p.bmp"));
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.out, "3 2 8\n");
    const TestPnm pnm = ReadTestPnm(Path("out.ppm"));
    ASSERT_TRUE(pnm.valid);
    EXPECT_EQ(pnm.rgb, QByteArray("\xFF\x00\x00\x00\x80\xFF\x09\x08\x07"
                                  "\x09\x08\x07\x00\x80\xFF\xFF\x00\x00", 18));
}

TEST_F(RenderDecode, LoadAndDecodingErrorsPrintTheMessageAndWriteNothing) {
    ASSERT_TRUE(WriteTestFile(Path("empty.jpg"), {}));
    ASSERT_TRUE(WriteTestFile(Path("bitmap.jpg"), EncodeTestBmp()));
    ASSERT_TRUE(WriteTestFile(Path("a.gif"), EncodeTestJpeg()));
    // Each failure exits 1 with one message on standard error, nothing on standard output and no
    // out.ppm. The format follows the extension. A BMP named .jpg and an empty .jpg reach libjpeg
    // and report its error numbers; a JPEG named .gif is refused by its extension; a missing file
    // names its path.
    const struct {
        QString file;
        QString message;
    } cases[] = {
        {Path("empty.jpg"), QStringLiteral("JPEG エラー #%1").arg(JERR_INPUT_EMPTY)},
        {Path("bitmap.jpg"), QStringLiteral("JPEG エラー #%1").arg(JERR_NO_SOI)},
        {Path("a.gif"), QStringLiteral("拡張子 .gif の画像形式は処理できません")},
        {Path("missing.jpg"), QStringLiteral("ファイル %1 は開けません").arg(Path("missing.jpg"))},
    };
    for (const auto& c : cases) {
        const TestProcessResult run = Decode(c.file);
        EXPECT_EQ(run.exitCode, 1) << c.file.toStdString();
        EXPECT_EQ(QString::fromUtf8(run.err).trimmed(), c.message);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(Path("out.ppm")));
    }
}

// A JPEG into a regular file is written as it is decoded; standard output gets
// the whole picture at once. Both must hold the same bytes.
TEST_F(RenderDecode, StreamedFileEqualsWholePictureOnStandardOutput) {
    TestJpegOptions progressive;
    progressive.progressive = true;
    TestJpegOptions grey;
    grey.colour = TestJpegColour::Grey;  // 8 bits with a palette, expanded to RGB
    TestJpegOptions oddFull;
    oddFull.width = 1501;  // rows spill over a write block
    oddFull.height = 1003;
    oddFull.lumaH = oddFull.lumaV = 1;
    TestJpegOptions restarts;
    restarts.restartInterval = 3;
    restarts.arithmetic = true;
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"baseline.jpg", EncodeTestJpeg()},
        {"progressive.jpg", EncodeTestJpeg(progressive)},
        {"grey.jpg", EncodeTestJpeg(grey)},
        {"odd-444.jpg", EncodeTestJpeg(oddFull)},
        {"restarts.jpg", EncodeTestJpeg(restarts)},
        {"truncated.jpg", EncodeTestJpeg(oddFull).left(20000)},
    };
    // Each case is decoded twice, to - and to out.ppm. With -, the pixels take standard output, so
    // the size line moves to standard error; it must equal the file run's standard output. The
    // truncated case must also exit 0 in both runs.
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteTestFile(Path(c.name), c.bytes));
        const TestProcessResult whole = Run({"decode", Path(c.name), "-"});
        const TestProcessResult streamed = Decode(Path(c.name));
        ASSERT_EQ(whole.exitCode, 0) << c.name;
        ASSERT_EQ(streamed.exitCode, 0) << c.name << streamed.err.constData();
        EXPECT_EQ(streamed.out, whole.err) << c.name;  // the size line
        QFile file(Path("out.ppm"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_TRUE(file.readAll() == whole.out) << c.name;
    }
}

TEST_F(RenderDecode, DecodingErrorHalfwayLeavesNoFileAndNoTemporary) {
    // Rows of several write blocks decode, then a second scan in a single-scan file is fatal.
    TestJpegOptions options;
    options.width = 1600;
    options.height = 1200;
    QByteArray jpeg = EncodeTestJpeg(options);
    jpeg.chop(2);  // the end-of-image marker
    jpeg.append(QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10));
    jpeg.append("\xFF\xD9", 2);
    ASSERT_TRUE(WriteTestFile(Path("second-scan.jpg"), jpeg));
    const TestProcessResult run = Decode(Path("second-scan.jpg"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(run.err).trimmed(), QStringLiteral("JPEG エラー #%1").arg(JERR_EOI_EXPECTED));
    EXPECT_TRUE(run.out.isEmpty());
    // Only the input remains: neither the partly written output nor any temporary survives the
    // failure.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"second-scan.jpg"});
}

TEST_F(RenderDecode, UsageErrorsExitWithTwo) {
    // No arguments, too few, too many or an unknown command all exit 2 and print the decode usage
    // line.
    const QStringList usages[] = {{}, {"decode"}, {"decode", Path("a.jpg")}, {"decode", "a", "b", "c"}, {"unknown", "a", "b"}};
    for (const QStringList& arguments : usages) {
        const TestProcessResult run = Run(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("usage: quimbly-render decode FILE OUT.ppm"));
    }
}

}  // namespace
