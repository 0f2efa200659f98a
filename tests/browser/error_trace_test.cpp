// Files the strip cannot load leave no box on the screen, but each failure is
// traced with its file when the error trace is on.
#include <gtest/gtest.h>

#include <QFile>

#include "browser/frm_main.h"
#include "tests/browser/strip_fixture.h"
#include "tests/support/error_log_recorder.h"

namespace {

using StripErrorTraceTest = StripFixture;

TEST_F(StripErrorTraceTest, EachFileThatCannotBeLoadedIsTracedWithItsPath) {
    WriteBmp("a.bmp", Solid(20, 10, qRgb(255, 0, 0)));
    for (const char* name : {"b.bmp", "c.jpg"}) {
        QFile broken(PathOf(name));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("this is no picture");
    }
    StartInFolder();
    MessageBoxRecorder boxes;
    ErrorLogRecorder log;
    SelectAll();

    ASSERT_EQ(frmMain->intThumbCount, 3);
    EXPECT_TRUE(boxes.texts.isEmpty());
    const QStringList expected{
        "dropped EInvalidGraphic from TImage (" + PathOf("b.bmp") + ") - ビットマップイメージが不正です",
        "dropped EJPEG from TImage (" + PathOf("c.jpg") + ") - JPEG エラー #53",
    };
    EXPECT_EQ(log.lines, expected);
}

}  // namespace
