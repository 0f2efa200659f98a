// A strip rebuilt over files it has shown draws their kept thumbnails at once,
// decoding nothing, and shows exactly what it showed; a broken file still
// raises its error at the first drawing of each new picture.
#include <gtest/gtest.h>

#include <QScrollArea>

#include "browser/frm_main.h"
#include "engine/decode_scheduler.h"
#include "tests/browser/strip_fixture.h"
#include "tests/support/decode_wait.h"
#include "tests/support/error_log_recorder.h"
#include "tests/support/jpeg_fixtures.h"
#include "toolkit/image.h"
#include "engine/picture_engine.h"
#include "tests/support/test_engine.h"

namespace {

using KeptThumbnailsTest = StripFixture;

QImage DrawnStrip() {
    QScrollArea* strip = frmMain->scbGrh;
    strip->viewport()->grab();
    EXPECT_TRUE(SettleDecoding());
    return strip->viewport()->grab().toImage();
}

// Only b.jpg fails.
int DecodingErrors(const ErrorLogRecorder& log) {
    int count = 0;
    for (const QString& line : log.lines)
        count += line.startsWith(QStringLiteral("dropped EJPEG from TImage - JPEG エラー #")) ? 1 : 0;
    return count;
}

TEST_F(KeptThumbnailsTest, ARebuildDrawsKeptThumbnailsAtOnceAndStillRaisesEachError) {
    ASSERT_TRUE(WriteTestFile(PathOf("a.jpg"), EncodePhotoJpeg(1200, 900, 90, 1)));
    ASSERT_TRUE(WriteTestFile(PathOf("b.jpg"), QByteArray()));  // loads, fails at its first drawing
    ASSERT_TRUE(WriteTestFile(PathOf("c.jpg"), EncodePhotoJpeg(900, 1200, 90, 2)));
    StartInFolder();
    ErrorLogRecorder log;
    SelectAll();
    ASSERT_EQ(frmMain->intThumbCount, 3);
    const QImage first = DrawnStrip();
    EXPECT_EQ(DecodingErrors(log), 1);

    ClickEntry(0);
    SelectAll();  // rebuilt: new pictures of the same files
    ASSERT_EQ(frmMain->intThumbCount, 3);
    const QImage again = frmMain->scbGrh->viewport()->grab().toImage();
    EXPECT_EQ(TestEngine().Scheduler().Pending(), 0) << "nothing was asked of the decoder";
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(frmMain->imgThumb[i]->DecodingPending()) << i;
    EXPECT_EQ(again, first);
    EXPECT_EQ(DecodingErrors(log), 2) << "once for each picture's first drawing";
    EXPECT_EQ(frmMain->imgThumb[1]->Picture()->Width(), 0);
    EXPECT_EQ(frmMain->imgThumb[0]->Picture()->Width(), 1200);
}

}  // namespace
