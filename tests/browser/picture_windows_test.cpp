/*
 * Tests the picture windows opened from the thumbnail strip. Clicks and the open-all handler
 * create TPictureWindow instances, stored in frmMain->frmView and counted by intViewCount. A close
 * box only hides a window, while close-all (mnuImgCClick or Ctrl+Z) deletes every window, resets
 * the count and leaves the thumbnails alone. Other checks cover the caption, the picture sharing
 * its thumbnail's pixels, proportional placement, EXIF orientation and the 300-window limit with
 * its single message. Each test writes files into StripFixture's temporary folder and starts the
 * program there.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include "browser/frm_main.h"
#include "browser/picture_window.h"
#include "picture/jpeg_image.h"
#include "drawing/placement.h"
#include "tests/browser/strip_fixture.h"
#include "tests/support/decode_wait.h"
#include "tests/support/jpeg_fixtures.h"
#include "toolkit/application.h"
#include "toolkit/image.h"

namespace {

// The exact message text that the limit tests expect, once, when a click or open-all would need
// more than 300 windows.
const QString kViewLimit = QStringLiteral("表示できる画像は300枚までです。");

// Gives null if the entry is not a TPictureWindow, so the tests guard the result with ASSERT_NE
// before using it.
TPictureWindow* View(int i) { return dynamic_cast<TPictureWindow*>(frmMain->frmView[i]); }

}  // namespace

class PictureWindowTest : public StripFixture {
protected:
    // n thumbnails of small bitmaps.
    void StartWithThumbnails(int n) {
        WriteBmps(n);
        StartInFolder();
        MessageBoxRecorder boxes;  // 300 thumbnails bring up the strip's limit message
        SelectRange(0, n - 1);
        ASSERT_EQ(frmMain->intThumbCount, n);
    }
    // Opens windows for every thumbnail until count exist, each hidden by its
    // close box right away, as the user may do.
    void OpenClosedWindows(int count) {
        // intViewCount also counts hidden windows, so the loop stops once count windows exist. The
        // modulo cycles through the thumbnails: with 10 thumbnails, the 14th window (index 13)
        // shows thumbnail 3.
        while (frmMain->intViewCount < count) {
            frmMain->NewImgClick(frmMain->imgThumb[frmMain->intViewCount % frmMain->intThumbCount]);
            // NewImgClick has already raised intViewCount, so intViewCount - 1 is the window just
            // made.
            frmMain->frmView[frmMain->intViewCount - 1]->close();
        }
    }
};

TEST_F(PictureWindowTest, ClickOpensAWindowWithACopyOfThePicture) {
    StartWithThumbnails(2);
    ClickThumbnail(1);

    ASSERT_EQ(frmMain->intViewCount, 1);
    TPictureWindow* window = View(0);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->parentWidget(), frmMain);
    EXPECT_EQ(window->windowType(), Qt::Window);
    EXPECT_EQ(window->Width(), 640);
    EXPECT_EQ(window->Height(), 480);
    EXPECT_EQ(window->windowHandle()->title(), PathOf(NumberedName(1)));
    EXPECT_EQ(window->windowHandle()->title(), frmMain->imgThumb[1]->Hint());
    // Every box->… check below relies on the window's single TImage child, which holds the
    // picture.
    EXPECT_EQ(window->HelpContext, 1);

    TImage* box = window->Box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), window);
    EXPECT_EQ(box->Align(), TImage::TAlign::Client);
    EXPECT_TRUE(box->Center());
    EXPECT_TRUE(box->Stretch());
    EXPECT_TRUE(box->Proportional());
    EXPECT_TRUE(box->Hint().isEmpty());
    // Client alignment makes the box cover exactly the window's own rectangle.
    EXPECT_EQ(box->geometry(), window->rect());
    // Shared pixels, not a second read of the file.
    TPicture* source = frmMain->imgThumb[1]->Picture();
    ASSERT_FALSE(box->Picture()->IsEmpty());
    // Equal raw pointers to the drawing pixels show that the window and the thumbnail share one
    // pixel buffer.
    EXPECT_EQ(box->Picture()->Graphic()->PixelsForDrawing().get(), source->Graphic()->PixelsForDrawing().get());

    // Two clicks on one thumbnail give two windows.
    ClickThumbnail(1);
    // intViewCount rises per click, not per distinct thumbnail.
    ASSERT_EQ(frmMain->intViewCount, 2);
    EXPECT_NE(View(1), View(0));
    EXPECT_EQ(View(1)->windowTitle(), View(0)->windowTitle());
    EXPECT_EQ(View(1)->Box()->Picture()->Graphic()->PixelsForDrawing().get(),
              source->Graphic()->PixelsForDrawing().get());
}

// "[*]" is Qt's placeholder for a modified mark; a file name holding it must
// still show in full in the caption the window system gets.
TEST_F(PictureWindowTest, CaptionShowsAPathWithQtsPlaceholderAsItIs) {
    WriteBmp(QStringLiteral("a[*]b.bmp"), Solid(4, 3, qRgb(1, 2, 3)));
    StartInFolder();
    SelectRange(0, 0);
    ClickThumbnail(0);
    ASSERT_EQ(frmMain->intViewCount, 1);
    EXPECT_EQ(View(0)->windowHandle()->title(), PathOf("a[*]b.bmp"));
}

// An 800 x 600 picture in a 400 x 600 window scales by 0.5 to 400 x 300. Centring leaves (600 -
// 300) / 2 = 150 rows of margin above and below, so rows 150 to 449 are picture and rows 149 and
// 450 are margin, as the checks below expect.
TEST_F(PictureWindowTest, PictureFillsTheClientAreaKeepingItsProportions) {
    WriteBmp("big.bmp", Solid(800, 600, qRgb(200, 0, 0)));
    StartInFolder();
    ClickEntry(0);
    ClickThumbnail(0);
    TPictureWindow* window = View(0);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->resize(400, 600);
    QTRY_COMPARE_WITH_TIMEOUT(window->Box()->size(), QSize(400, 600), 2000);

    const QImage shot = window->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(400, 600));
    // The margin is painted in the palette's Base colour; the ASSERT_NE makes sure the picture
    // colour differs from it, so the pixel checks can tell the two apart.
    const QRgb margin = window->palette().color(QPalette::Base).rgb();
    const QRgb picture = qRgb(200, 0, 0);
    ASSERT_NE(margin, picture);
    for (int x : {0, 200, 399}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(shot.pixel(x, 0), margin);
        EXPECT_EQ(shot.pixel(x, 149), margin);
        EXPECT_EQ(shot.pixel(x, 150), picture);
        EXPECT_EQ(shot.pixel(x, 449), picture);
        EXPECT_EQ(shot.pixel(x, 450), margin);
        EXPECT_EQ(shot.pixel(x, 599), margin);
    }
}

// A photo stored on its side shows upright, pixel for pixel the full-size
// decoding turned and scaled, in its thumbnail and in its window after a resize.
TEST_F(PictureWindowTest, PhotoStoredOnItsSideShowsUpright) {
    // The 180 x 100 JPEG gets an orientation value of 6. The reference is decoded from the
    // untagged bytes and turned by TurnedUpright, so it does not depend on how the program reads
    // the tag.
    const QByteArray stored = EncodeTestJpeg({.width = 180, .height = 100});
    ASSERT_TRUE(WriteTestFile(PathOf("turned.jpg"), WithExifOrientation(stored, 6)));
    TBitmapImage full;
    DecodeJPEG(reinterpret_cast<const std::uint8_t*>(stored.constData()), std::size_t(stored.size()),
               JPEGPixelFormat(), full);
    const QImage upright = TurnedUpright(ToQImage(full), 6);  // 100 x 180
    const auto expectShown = [&](TImage* box, TPlacementFlags flags) {
        // The first grab only starts decoding; SettleDecoding waits for it, and the second grab
        // captures the finished picture.
        box->grab();  // asks for the pixels
        ASSERT_TRUE(SettleDecoding());
        const QImage shot = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // PlacementRect gives where a 100 x 180 picture sits inside the shot under these flags.
        // Only that region is compared with the reference scaled to the same size.
        const QRect placement = PlacementRect(100, 180, shot.width(), shot.height(), flags);
        EXPECT_TRUE(shot.copy(placement) == ScaledByRule(upright, placement.size(), QRect(QPoint(0, 0), placement.size())))
            << placement.width() << " x " << placement.height();
    };
    StartInFolder();
    ClickEntry(0);
    ASSERT_EQ(frmMain->intThumbCount, 1);
    // The thumbnail already reports the turned size, width and height swapped from the stored 180
    // x 100.
    EXPECT_EQ(frmMain->imgThumb[0]->Picture()->Width(), 100);
    EXPECT_EQ(frmMain->imgThumb[0]->Picture()->Height(), 180);
    expectShown(frmMain->imgThumb[0], {.center = true, .proportional = true});
    ClickThumbnail(0);
    TPictureWindow* window = View(0);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->resize(333, 457);
    QTRY_COMPARE_WITH_TIMEOUT(window->Box()->size(), QSize(333, 457), 2000);
    // The window adds stretch to the thumbnail's flags, so the picture may grow past its natural
    // size after the resize.
    expectShown(window->Box(), {.center = true, .proportional = true, .stretch = true});
}

// 300 windows open with no message, and closing all of them only hides them, so the count stays at
// 300. The next click is refused with one message, while close-all resets the count so a click
// opens a window again.
TEST_F(PictureWindowTest, LimitOfThreeHundredCountsHiddenWindows) {
    StartWithThumbnails(300);
    MessageBoxRecorder boxes;
    frmMain->mnuImgOpenClick(frmMain);
    EXPECT_TRUE(boxes.texts.isEmpty());  // exactly up to 300: no message
    ASSERT_EQ(frmMain->intViewCount, 300);
    for (int i = 0; i < 300; ++i)
        frmMain->frmView[i]->close();
    EXPECT_EQ(frmMain->intViewCount, 300);

    // Comparing the number of top-level widgets shows that the refused click created no window,
    // not even a hidden one.
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    ClickThumbnail(5);
    EXPECT_EQ(boxes.texts, QStringList{kViewLimit});
    EXPECT_EQ(frmMain->intViewCount, 300);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before.size());

    frmMain->mnuImgCClick(frmMain);
    EXPECT_EQ(frmMain->intViewCount, 0);
    EXPECT_EQ(frmMain->intThumbCount, 300);  // close-all leaves the strip alone
    ClickThumbnail(5);
    EXPECT_EQ(frmMain->intViewCount, 1);
    EXPECT_EQ(boxes.texts.size(), 1);
}

// With 295 windows already made, open-all can add only 5; they show thumbnails 0 to 4 in strip
// order, followed by one message.
TEST_F(PictureWindowTest, OpenAllStopsAtTheLimitWithOneMessage) {
    StartWithThumbnails(10);
    OpenClosedWindows(295);
    MessageBoxRecorder boxes;
    frmMain->mnuImgOpenClick(frmMain);

    EXPECT_EQ(frmMain->intViewCount, 300);
    EXPECT_EQ(boxes.texts, QStringList{kViewLimit});
    for (int i = 295; i < 300; ++i) {
        EXPECT_TRUE(frmMain->frmView[i]->isVisible());
        EXPECT_EQ(frmMain->frmView[i]->windowTitle(), PathOf(NumberedName(i - 295)));
    }
}

// Open all shows every window at once but paints them a few per turn of the
// event loop: each one still gets its picture decoded and painted.
TEST_F(PictureWindowTest, OpenAllShowsEveryWindowAtOnceAndPaintsEachOne) {
    // Two-digit names (j00 to j29) keep the list order equal to the numbering.
    constexpr int kPictures = 30;
    const QByteArray jpeg = EncodeTestJpeg({.width = 320, .height = 240});
    for (int i = 0; i < kPictures; ++i)
        ASSERT_TRUE(WriteTestFile(PathOf(QStringLiteral("j%1.jpg").arg(i, 2, 10, QChar(u'0'))), jpeg));
    StartInFolder();
    SelectRange(0, kPictures - 1);
    ASSERT_EQ(frmMain->intThumbCount, kPictures);

    frmMain->mnuImgOpenClick(frmMain);
    ASSERT_EQ(frmMain->intViewCount, kPictures);
    for (int i = 0; i < kPictures; ++i)
        EXPECT_TRUE(View(i)->isVisible()) << i;

    // A window counts only once its graphic is a TJPEGImage that reports itself decoded. The long
    // timeout allows for 30 windows decoding one after another.
    const auto allDecoded = [&] {
        for (int i = 0; i < kPictures; ++i) {
            const auto* picture = dynamic_cast<const TJPEGImage*>(View(i)->Box()->Picture()->Graphic());
            if (!picture || !picture->IsDecoded())
                return false;
        }
        return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(allDecoded, 60000));
    ASSERT_TRUE(SettleDecoding());
    for (int i = 0; i < kPictures; ++i)
        EXPECT_TRUE(View(i)->updatesEnabled()) << i;
}

// With no thumbnails, both menu handlers do nothing: no window, no message. With one thumbnail,
// two open-alls give two windows, because open-all does not skip thumbnails that already have a
// window.
TEST_F(PictureWindowTest, OpenAllAndCloseAllWithNothingDoNothing) {
    WriteBmps(1);
    StartInFolder();
    MessageBoxRecorder boxes;
    const int windows = QApplication::topLevelWidgets().size();
    frmMain->mnuImgCClick(frmMain);
    frmMain->mnuImgOpenClick(frmMain);
    EXPECT_EQ(frmMain->intViewCount, 0);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
    EXPECT_TRUE(boxes.texts.isEmpty());

    // Open all opens one window per thumbnail, in strip order.
    ClickEntry(0);
    frmMain->mnuImgOpenClick(frmMain);
    frmMain->mnuImgOpenClick(frmMain);
    EXPECT_EQ(frmMain->intViewCount, 2);
}

TEST_F(PictureWindowTest, CloseBoxHidesAndCloseAllFrees) {
    StartWithThumbnails(3);
    frmMain->mnuImgOpenClick(frmMain);
    ASSERT_EQ(frmMain->intViewCount, 3);
    // QPointer turns null when the widget is destroyed, which lets the test tell hiding apart from
    // deleting.
    QPointer<QWidget> closed = frmMain->frmView[1];
    closed->close();
    EXPECT_FALSE(closed.isNull());
    EXPECT_FALSE(closed->isVisible());
    EXPECT_EQ(frmMain->intViewCount, 3);

    QPointer<QWidget> shown = frmMain->frmView[2];
    frmMain->mnuImgCClick(frmMain);
    EXPECT_TRUE(closed.isNull());
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(frmMain->intViewCount, 0);
    EXPECT_EQ(frmMain->intThumbCount, 3);
    // The thumbnails survive close-all: the strip still holds three boxes.
    EXPECT_EQ(BoxesInStrip().size(), 3u);
}

// Ctrl+Z pressed in a picture window runs close-all, deleting the window it was pressed in as
// well.
TEST_F(PictureWindowTest, CtrlZInAnActivePictureWindowFreesAll) {
    StartWithThumbnails(2);
    ClickThumbnail(0);
    ClickThumbnail(1);
    QPointer<QWidget> first = frmMain->frmView[0];
    QPointer<QWidget> active = frmMain->frmView[1];
    active->activateWindow();
    // Really active, not merely reported active through the main window.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == active, 2000);

    QTest::keyClick(active, Qt::Key_Z, Qt::ControlModifier);

    EXPECT_EQ(frmMain->intViewCount, 0);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(active.isNull());
    EXPECT_EQ(frmMain->intThumbCount, 2);
}

// Minimising the main window hides all picture windows; restoring it shows only those that were
// not closed.
TEST_F(PictureWindowTest, PictureWindowsFollowTheMainWindowWhenMinimised) {
    StartWithThumbnails(2);
    ClickThumbnail(0);
    ClickThumbnail(1);
    QWidget* shown = frmMain->frmView[0];
    QWidget* closed = frmMain->frmView[1];
    closed->close();

    frmMain->showMinimized();
    EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(closed->isVisible());

    frmMain->showNormal();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(closed->isVisible());  // nothing shows a closed picture window again
}
