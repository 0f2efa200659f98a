// Full-size pixels are let go a few seconds after the last picture window is
// closed, never while one still shows them; thumbnails do not hold them.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QTest>

#include "browser/frm_main.h"
#include "engine/pixel_cache.h"
#include "engine/pixel_use.h"
#include "tests/browser/strip_fixture.h"
#include "tests/support/decode_wait.h"
#include "tests/support/jpeg_fixtures.h"
#include "engine/picture_engine.h"
#include "tests/support/test_engine.h"

namespace {

using IdlePixelsTest = StripFixture;

// Two large photos are first shown only as thumbnails, then each is opened in its own picture
// window. The test checks that the full-size pixels are held while either window is open, that the
// idle wait starts only when the last window closes, and that the cache empties once that wait has
// run out.
TEST_F(IdlePixelsTest, FullSizePixelsGoAFewSecondsAfterTheLastWindowCloses) {
    ASSERT_TRUE(WriteTestFile(PathOf("a.jpg"), EncodePhotoJpeg(1600, 1200, 90, 21)));
    ASSERT_TRUE(WriteTestFile(PathOf("b.jpg"), EncodePhotoJpeg(1200, 1600, 90, 22)));
    StartInFolder();
    SelectAll();
    ASSERT_EQ(frmMain->intThumbCount, 2);
    TPixelCache& cache = TestEngine().Pixels();
    // Starts from an empty cache, so anything held afterwards was asked for by the drawing below.
    cache.LetGoOfAll();
    // Grabbing the viewport paints the strip, and that painting is what asks for the thumbnails.
    frmMain->scbGrh->viewport()->grab();
    ASSERT_TRUE(SettleDecoding());
    EXPECT_EQ(TestEngine().PixelUse().Count(), 0) << "thumbnails use no full-size pixels";

    ClickThumbnail(0);
    ClickThumbnail(1);
    ASSERT_EQ(frmMain->intViewCount, 2);
    for (int i = 0; i < 2; ++i)
        frmMain->frmView[i]->grab();
    ASSERT_TRUE(SettleDecoding());
    const std::size_t shown = cache.Bytes();
    // Both windows' pixels are held, at least 1600 x 1200 at three bytes each, twice over:
    // 11,520,000 bytes.
    ASSERT_GE(shown, std::size_t{2 * 1600 * 1200 * 3});

    TPixelUse& use = TestEngine().PixelUse();
    frmMain->frmView[0]->close();
    EXPECT_FALSE(use.WaitingToLetGo()) << "a window still shows pixels";

    frmMain->frmView[1]->close();
    EXPECT_TRUE(use.WaitingToLetGo());
    // The wait starts at its full length, TPixelUse::kIdleMilliseconds.
    EXPECT_EQ(use.IdleTime(), std::chrono::milliseconds(TPixelUse::kIdleMilliseconds));
    frmMain->frmView[1]->show();
    EXPECT_FALSE(use.WaitingToLetGo()) << "a window shown again at once finds them";
    EXPECT_EQ(cache.Bytes(), shown);
    frmMain->frmView[1]->close();
    ASSERT_TRUE(use.WaitingToLetGo());
    // QTRY_COMPARE_WITH_TIMEOUT keeps turning the event loop for up to 10000 ms until the cache
    // reports zero bytes.
    use.SetIdleTime(std::chrono::milliseconds(0));  // the wait is over
    QTRY_COMPARE_WITH_TIMEOUT(cache.Bytes(), std::size_t{0}, 10000);
    // Put back so that the rest of the test runs with the normal wait.
    use.SetIdleTime(std::chrono::milliseconds(TPixelUse::kIdleMilliseconds));

    // Shown again and resized: decoded again for the new fit.
    frmMain->frmView[1]->show();
    frmMain->frmView[1]->resize(500, 400);
    // Grabbing paints the window, which asks for its pixels at the new size.
    frmMain->frmView[1]->grab();
    ASSERT_TRUE(SettleDecoding());
    EXPECT_GT(cache.Bytes(), std::size_t{0});
}

}  // namespace
