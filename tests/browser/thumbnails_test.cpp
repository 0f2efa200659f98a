/*
 * Drives the main window through the StripFixture helpers and checks the thumbnail strip it builds
 * from the selected files. The helpers write numbered image files into a folder, start the program
 * there and select list entries by click, Ctrl+click or keys. The tests then read frmMain's public
 * state (intThumbCount, imgThumb, intViewCount, frmView, scbGrh, Strip) and the scheduler of
 * TestEngine. Checked are the box count and layout, the scroll range, the status text and message
 * boxes, which view windows get freed, and when files are read or JPEGs decoded relative to
 * painting.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "browser/frm_main.h"
#include "engine/decode_scheduler.h"
#include "tests/browser/strip_fixture.h"
#include "tests/support/decode_wait.h"
#include "tests/support/error_log_recorder.h"
#include "tests/support/jpeg_fixtures.h"
#include "toolkit/application.h"
#include "toolkit/file_list_box.h"
#include "picture/jpeg_image.h"
#include "toolkit/image.h"
#include "engine/picture_engine.h"
#include "tests/support/test_engine.h"

namespace {

// Exact text the limit message box must show, compared as a whole string.
const QString kThumbLimit = QStringLiteral("サムネイルに表示できる画像は300枚までです。");

// Status-bar text for n selected files: the count followed by a fixed suffix, so Selected(0) is
// what an empty selection shows.
QString Selected(int n) { return QString::number(n) + QStringLiteral(" 個の画像ファイルを選択"); }

}  // namespace

using ThumbnailStripTest = StripFixture;

// With 300 and with 301 files, the limit message comes up once and exactly 300 thumbnails remain,
// holding the first 300 names in order.
TEST_F(ThumbnailStripTest, LimitOfThreeHundred) {
    struct Case {
        int files;
    };
    for (const Case c : {Case{300}, Case{301}}) {
        SCOPED_TRACE(c.files);
        WriteBmps(c.files);
        StartInFolder();
        MessageBoxRecorder boxes;
        QString statusWhileMessageUp;
        // The slot runs while the message box is up, so it captures the status text as it is at
        // that moment, before the new selection is reported.
        QObject::connect(Application, &TApplication::messageBoxShown, frmMain,
                         [&] { statusWhileMessageUp = StatusText(); });
        SelectAll();

        EXPECT_EQ(boxes.texts, QStringList{kThumbLimit});
        EXPECT_EQ(statusWhileMessageUp, Selected(1));  // from the first click, before Shift+End
        EXPECT_EQ(StatusText(), Selected(300));
        ASSERT_EQ(frmMain->intThumbCount, 300);
        EXPECT_EQ(BoxesInStrip().size(), 300u);
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(frmMain->imgThumb[i]->Hint(), PathOf(NumberedName(i)));
        // No busy cursor may be left over from the rebuild.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // Each pass starts and stops its own program, so the 301-file pass never sees the boxes of
        // the 300-file pass.
        StopProgram();
    }
}

// Ctrl+clicking the only selected entry deselects it, which must delete every box and every view
// window opened from one and shrink the inner widget to zero width.
TEST_F(ThumbnailStripTest, CtrlClickRemovingTheLastSelectedFileEmptiesEverything) {
    WriteBmps(3);
    StartInFolder();
    ClickEntry(1);
    ASSERT_EQ(frmMain->intThumbCount, 1);
    ClickThumbnail(0);
    ASSERT_EQ(frmMain->intViewCount, 1);
    // A QPointer turns null when its object is deleted, which tells a freed window or box apart
    // from one that is merely hidden.
    QPointer<QWidget> window = frmMain->frmView[0];
    QPointer<TImage> thumbnail = frmMain->imgThumb[0];

    ClickEntry(1, Qt::ControlModifier);

    EXPECT_EQ(frmMain->intThumbCount, 0);
    EXPECT_EQ(frmMain->intViewCount, 0);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(thumbnail.isNull());
    EXPECT_TRUE(BoxesInStrip().empty());
    EXPECT_EQ(frmMain->scbGrh->widget()->width(), 0);
    EXPECT_EQ(StatusText(), Selected(0));
}

// Adding a 51st file to a 50-file selection rebuilds the whole strip, so files changed on disk
// come back with their new sizes and every view window is deleted.
TEST_F(ThumbnailStripTest, AddingOneFileRereadsAllAndFreesTheWindows) {
    WriteBmps(51);
    StartInFolder();
    // Selecting entries 0 to 49 leaves entry 50 for the Ctrl+click that adds it.
    SelectRange(0, 49);
    ASSERT_EQ(frmMain->intThumbCount, 50);
    ClickThumbnail(0);
    ClickThumbnail(7);
    QPointer<QWidget> first = frmMain->frmView[0];
    QPointer<QWidget> second = frmMain->frmView[1];
    first->close();  // hidden windows are freed too
    // The shown files change on disk: the rebuild must read them again.
    WriteBmp(NumberedName(0), Solid(30, 20, qRgb(255, 0, 0)));
    WriteBmp(NumberedName(49), Solid(10, 40, qRgb(0, 255, 0)));

    ClickEntry(50, Qt::ControlModifier);

    ASSERT_EQ(frmMain->intThumbCount, 51);
    EXPECT_EQ(BoxesInStrip().size(), 51u);
    // Box 0 is in view, so its new width of 30 must already be there once the rebuild returns.
    EXPECT_EQ(frmMain->Strip.Thumb(0)->Picture()->Width(), 30);
    EXPECT_EQ(frmMain->Strip.Thumb(49)->Picture()->Height(), 40);  // out of view: read when asked for
    EXPECT_EQ(frmMain->imgThumb[50]->Hint(), PathOf(NumberedName(50)));
    EXPECT_EQ(frmMain->intViewCount, 0);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(StatusText(), Selected(51));
}

// Lines of the error log that name the file.
int ErrorsOf(const ErrorLogRecorder& log, const QString& path) {
    // Counts lines, not occurrences: a line naming the path twice counts once.
    int count = 0;
    for (const QString& line : log.lines)
        count += line.contains(path) ? 1 : 0;
    return count;
}

// File 30 is made unreadable, and its line in the error log is the evidence of when, and how many
// times, it gets read.
TEST_F(ThumbnailStripTest, FilesOutOfViewAreReadAfterTheRebuildEachOnce) {
    WriteBmps(40);
    const QString broken = PathOf(NumberedName(30));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a bitmap");
    }
    StartInFolder();
    ErrorLogRecorder log;

    SelectAll();
    ClickEntry(0);  // again at once: the files left of the 40 are never read
    QTest::qWait(100);
    // No error here means the one-file rebuild dropped the reads the 40-file strip had pending
    // before any of them ran.
    EXPECT_EQ(ErrorsOf(log, broken), 0);

    SelectAll();
    ASSERT_EQ(frmMain->intThumbCount, 40);
    EXPECT_EQ(BoxesInStrip().size(), 40u);
    EXPECT_EQ(StatusText(), Selected(40));
    EXPECT_EQ(ErrorsOf(log, broken), 0) << "read before the page in view was drawn";
    // Files out of view are read only later, so the error appears while waiting, within 10 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ErrorsOf(log, broken) > 0; }, 10000));
    // A further 50 ms gives any second read of file 30 a chance to show before the count is taken.
    QTest::qWait(50);
    // Every readable bitmap is expected to be 4 wide and the broken one 0, without the test asking
    // for any of them first.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(frmMain->imgThumb[i]->Picture()->Width(), i == 30 ? 0 : 4) << i << ": read without being asked";
    // Asking again for the broken box through Strip.Thumb must not read it a second time, so the
    // log still names the file once.
    EXPECT_EQ(frmMain->Strip.Thumb(30)->Picture()->Width(), 0);
    EXPECT_EQ(ErrorsOf(log, broken), 1);
}

// Box n sits at x = 168n + 8 (160 wide plus an 8-pixel gap), y = 8. So 10 boxes need a 10 × 168 =
// 1680 by 120 + 8 = 128 inner widget, and box 4 is at 4 × 168 + 8 = 680.
TEST_F(ThumbnailStripTest, BoxesAndScrollRange) {
    WriteBmps(10);
    StartInFolder();
    SelectRange(0, 9);
    ASSERT_EQ(frmMain->intThumbCount, 10);
    const std::vector<TImage*> boxes = BoxesInStrip();
    ASSERT_EQ(boxes.size(), 10u);
    for (int n = 0; n < 10; ++n) {
        TImage* box = frmMain->imgThumb[n];
        // The widgets found in the strip must be in the same order as imgThumb.
        ASSERT_EQ(boxes[n], box);
        EXPECT_EQ(box->geometry(), QRect(n * 168 + 8, 8, 160, 120));
        EXPECT_TRUE(box->Proportional());
        EXPECT_TRUE(box->Center());
        EXPECT_FALSE(box->Stretch());
        EXPECT_EQ(box->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(box->Hint(), Folder() + "/" + NumberedName(n));
    }
    EXPECT_EQ(frmMain->imgThumb[4]->pos(), QPoint(680, 8));
    QScrollArea* strip = frmMain->scbGrh;
    EXPECT_EQ(strip->widget()->size(), QSize(1680, 128));
    // Lets the scroll area handle the resize before its bars are checked.
    QApplication::processEvents();
    EXPECT_TRUE(strip->horizontalScrollBar()->isVisible());
    // The bar's range runs from 0 to the inner width minus what the viewport shows.
    EXPECT_EQ(strip->horizontalScrollBar()->maximum(), 1680 - strip->viewport()->width());
    EXPECT_FALSE(strip->verticalScrollBar()->isVisible());

    // Scrolled to the end, a new selection starts again at the strip's start.
    strip->horizontalScrollBar()->setValue(strip->horizontalScrollBar()->maximum());
    ClickEntry(3);
    QApplication::processEvents();
    EXPECT_EQ(strip->horizontalScrollBar()->value(), 0);
    // One box needs 168 × 128, which fits, so the horizontal bar is hidden and back at 0.
    EXPECT_EQ(strip->widget()->size(), QSize(168, 128));
    EXPECT_FALSE(strip->horizontalScrollBar()->isVisible());
    EXPECT_EQ(frmMain->imgThumb[0]->pos(), QPoint(8, 8));
    // mapTo confirms the inner widget is no longer shifted by the earlier scroll position.
    EXPECT_EQ(strip->widget()->mapTo(strip->viewport(), QPoint(8, 8)), QPoint(8, 8));
}

// Files that fail to load still get a box with an empty picture and keep their slot and their
// place in the count, all without a message box. Here b.bmp has a bitmap signature but no body,
// and c.jpg holds no JPEG data.
TEST_F(ThumbnailStripTest, FileThatCannotBeLoadedKeepsAnEmptyCountedBox) {
    WriteBmp("a.bmp", Solid(20, 10, qRgb(255, 0, 0)));
    {
        QFile broken(PathOf("b.bmp"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("BM this is no bitmap");
    }
    {
        QFile broken(PathOf("c.jpg"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a jpeg either");
    }
    WriteBmp("d.bmp", Solid(30, 10, qRgb(0, 0, 255)));
    StartInFolder();
    MessageBoxRecorder boxes;
    SelectAll();

    ASSERT_EQ(frmMain->intThumbCount, 4);
    EXPECT_EQ(BoxesInStrip().size(), 4u);
    EXPECT_EQ(frmMain->imgThumb[0]->Picture()->Width(), 20);
    EXPECT_TRUE(frmMain->imgThumb[1]->Picture()->IsEmpty());
    EXPECT_TRUE(frmMain->imgThumb[2]->Picture()->IsEmpty());
    EXPECT_EQ(frmMain->imgThumb[3]->Picture()->Width(), 30);
    // Box 3 sits where it would with four good files, because failed boxes take a full slot.
    EXPECT_EQ(frmMain->imgThumb[3]->pos(), QPoint(3 * 168 + 8, 8));
    EXPECT_EQ(StatusText(), Selected(4));
    EXPECT_TRUE(boxes.texts.isEmpty());

    // The next rebuild frees the empty boxes like any other.
    ClickEntry(0);
    EXPECT_EQ(BoxesInStrip().size(), 1u);
    EXPECT_EQ(frmMain->intThumbCount, 1);
}

// Entering another folder resets the selection status but leaves the strip as it was. Its boxes
// keep their full paths, so a click still opens the old folder's file, titled by that path.
TEST_F(ThumbnailStripTest, OldThumbnailsStillOpenAfterAChangeOfFolder) {
    WriteBmps(2);
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    StartInFolder();
    SelectRange(0, 1);
    ASSERT_EQ(frmMain->intThumbCount, 2);

    EnterFolder(other.path());

    EXPECT_EQ(StatusText(), Selected(0));
    EXPECT_EQ(frmMain->intThumbCount, 2);
    EXPECT_EQ(BoxesInStrip().size(), 2u);
    ClickThumbnail(1);
    ASSERT_EQ(frmMain->intViewCount, 1);
    EXPECT_EQ(frmMain->frmView[0]->windowTitle(), PathOf(NumberedName(1)));
}

// The hint is set on the scroll area and the inner widget has none, so the gaps between boxes show
// the area's tooltip, while each box shows its own file path.
TEST_F(ThumbnailStripTest, EmptyPartsOfTheStripShowTheStripsHint) {
    WriteBmps(1);
    StartInFolder();
    ClickEntry(0);
    EXPECT_EQ(frmMain->scbGrh->toolTip(), QStringLiteral("画像をクリックすると、別ウィンドウに大きく表示されます"));
    EXPECT_TRUE(frmMain->scbGrh->widget()->toolTip().isEmpty());
    EXPECT_EQ(frmMain->imgThumb[0]->toolTip(), PathOf(NumberedName(0)));
}

namespace {

// True only for a JPEG picture whose pixels have been decoded; any other kind of picture, or none,
// counts as not decoded.
bool Decoded(const TImage* box) {
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(box->Picture()->Graphic());
    return jpeg && jpeg->IsDecoded();
}

// Paints the strip, lets the decodings it asked for finish and paints again.
void DrawStrip(QScrollArea& strip) {
    // grab paints the viewport at once, without the event loop, and that paint is what asks for
    // the decodings.
    strip.viewport()->grab();
    ASSERT_TRUE(SettleDecoding());
    // The second paint draws the finished results and may ask for more, which the second settle
    // waits for.
    strip.viewport()->grab();
    ASSERT_TRUE(SettleDecoding());
}

}  // namespace

// 300 JPEGs of 2000 × 1500: after the rebuild none is decoded yet every box knows its width, and
// painting decodes only a few, covering the boxes in view.
TEST_F(ThumbnailStripTest, JpegThumbnailsAreDecodedOnlyWhenDrawn) {
    WriteJpegCopies(300, 2000, 1500);
    StartInFolder();
    ClickEntry(0);
    // When the limit message comes up the strip is built but nothing has been drawn yet.
    int decodedAtMessage = -1;
    MessageBoxRecorder boxes;
    // Counted while the message box is up, when the strip exists but has not been painted.
    QObject::connect(Application, &TApplication::messageBoxShown, frmMain, [&] {
        decodedAtMessage = 0;
        for (int i = 0; i < frmMain->intThumbCount; ++i)
            decodedAtMessage += Decoded(frmMain->imgThumb[i]) ? 1 : 0;
    });
    // Shift+End from entry 0 selects all 300 files, which also brings up the limit message.
    QTest::keyClick(frmMain->lstFile, Qt::Key_End, Qt::ShiftModifier);
    ASSERT_EQ(frmMain->intThumbCount, 300);
    EXPECT_EQ(decodedAtMessage, 0);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(frmMain->Strip.Thumb(i)->Picture()->Width(), 2000);  // the size comes from the header

    // Drawn: only the thumbnails in the visible part of the strip.
    QScrollArea* strip = frmMain->scbGrh;
    // Checks that every box overlapping the viewport, in inner-widget coordinates, is decoded.
    // Returns how many boxes are decoded in all, visible or not, so the caller can bound the
    // decoding done beyond the view.
    auto expectDecodedExactlyTheVisibleOnes = [&] {
        const QRect visible(strip->widget()->mapFrom(strip->viewport(), QPoint(0, 0)), strip->viewport()->size());
        int decoded = 0;
        for (int i = 0; i < 300; ++i) {
            TImage* box = frmMain->imgThumb[i];
            if (box->geometry().intersects(visible))
                EXPECT_TRUE(Decoded(box)) << i;
            else if (!Decoded(box))
                continue;
            ++decoded;
        }
        return decoded;
    };
    DrawStrip(*strip);
    const int first = expectDecodedExactlyTheVisibleOnes();
    EXPECT_GT(first, 0);
    // Fewer than 10 decoded out of 300 shows that painting did not reach into the rest of the
    // strip.
    EXPECT_LT(first, 10);
    EXPECT_FALSE(Decoded(frmMain->imgThumb[299]));

    strip->horizontalScrollBar()->setValue(strip->horizontalScrollBar()->maximum());
    DrawStrip(*strip);
    // Scrolled to the end, the last box is in view and must now be decoded.
    EXPECT_TRUE(Decoded(frmMain->imgThumb[299]));
    EXPECT_FALSE(Decoded(frmMain->imgThumb[150]));
    // The total still includes the boxes decoded at the start of the strip, hence a bound of 20.
    EXPECT_LT(expectDecodedExactlyTheVisibleOnes(), 20);
}

// Decodings asked for by a paint are dropped as soon as their boxes scroll out of view.
// Strip.Thumb gives the same box as imgThumb for index 39 and nullptr past the end.
TEST_F(ThumbnailStripTest, ThumbnailsScrolledOutOfViewDropTheirPendingDecoding) {
    WriteJpegCopies(40, 800, 600);
    StartInFolder();
    SelectAll();
    ASSERT_EQ(frmMain->intThumbCount, 40);
    QScrollArea* strip = frmMain->scbGrh;
    strip->viewport()->grab();  // asks; nothing can have arrived before the event loop turns
    std::vector<int> asked;
    for (int i = 0; i < 40; ++i)
        if (frmMain->imgThumb[i]->DecodingPending())
            asked.push_back(i);
    ASSERT_FALSE(asked.empty());

    // setValue scrolls at once and no event loop runs before the check, so the pending decodings
    // must be dropped within the scroll itself.
    strip->horizontalScrollBar()->setValue(strip->horizontalScrollBar()->maximum());
    for (int i : asked)
        EXPECT_FALSE(frmMain->imgThumb[i]->DecodingPending()) << i;
    EXPECT_EQ(frmMain->Strip.Thumb(39), frmMain->imgThumb[39]);
    EXPECT_EQ(frmMain->Strip.Thumb(40), nullptr);
    DrawStrip(*strip);
    EXPECT_TRUE(Decoded(frmMain->imgThumb[39]));
}

// The scheduler's count of started decodings shows that only the page in view and the one after it
// are decoded. Turning one page then asks at once for the page after that, and the page just
// turned to is drawn already decoded.
TEST_F(ThumbnailStripTest, ThePageBeyondTheViewIsDecodedBeforeItIsTurnedTo) {
    WriteJpegCopies(40, 800, 600);
    StartInFolder();
    SelectAll();
    ASSERT_EQ(frmMain->intThumbCount, 40);
    QScrollArea* strip = frmMain->scbGrh;
    // One page is the viewport width, with pages counted from the strip's left edge.
    const int page = strip->viewport()->width();
    // A box is within [from, to) when any of its columns falls in the range, so a box straddling a
    // page border counts for both pages.
    const auto within = [&](int i, int from, int to) {
        const QRect box = frmMain->imgThumb[i]->geometry();
        return box.right() >= from && box.left() < to;
    };
    // The difference from this value counts every decoding started from here until everything
    // settles.
    const std::uint64_t before = TestEngine().Scheduler().Started();
    ASSERT_TRUE(SettleDecoding());
    int asked = 0;
    for (int i = 0; i < 40; ++i)
        asked += within(i, 0, 2 * page) ? 1 : 0;
    ASSERT_LT(asked, 40) << "the strip must be longer than two pages";
    EXPECT_LE(TestEngine().Scheduler().Started() - before, static_cast<std::uint64_t>(asked))
        << "only the page in view and the one after it";

    // Scrolling by exactly one page makes the view [page, 2·page) and the next page [2·page,
    // 3·page).
    strip->horizontalScrollBar()->setValue(page);
    for (int i = 0; i < 40; ++i) {
        // Boxes in the first two pages are left out, since they may already be decoded rather than
        // pending.
        if (within(i, 2 * page, 3 * page) && !within(i, 0, 2 * page)) {
            EXPECT_TRUE(frmMain->imgThumb[i]->DecodingPending()) << i << ": the next page is asked for at once";
        } else if (!within(i, 0, 3 * page)) {
            EXPECT_FALSE(frmMain->imgThumb[i]->DecodingPending()) << i;
        }
    }
    strip->viewport()->grab();  // one paint, no waiting
    for (int i = 0; i < 40; ++i) {
        // The page now in view was decoded in advance, so a single paint finds its boxes done.
        if (within(i, page, 2 * page)) {
            EXPECT_TRUE(Decoded(frmMain->imgThumb[i])) << i << ": drawn with the turn of the page";
        }
    }
}

// Four tiny JPEGs whose headers claim 18000 × 18000 make each decoding slow. Once the strip is
// rebuilt without them, their decodings must be cancelled, so the scheduler empties within 2 s
// instead of running them to the end.
TEST_F(ThumbnailStripTest, ARebuildCancelsTheDecodingOfTinyFilesClaimingHugeSizes) {
    // A 16 × 16 encoding made to claim 18000 × 18000, so the file itself stays tiny.
    const QByteArray tiny = ClaimJpegSize(EncodeTestJpeg({.width = 16, .height = 16}), 18000, 18000);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(WriteTestFile(PathOf(QStringLiteral("h%1.jpg").arg(i)), tiny));
    ASSERT_TRUE(WriteTestFile(PathOf("z.jpg"), EncodeTestJpeg()));
    StartInFolder();
    // A click and three Shift+Down presses select the first four entries.
    ClickEntry(0);
    QTest::keyClick(frmMain->lstFile, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(frmMain->lstFile, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(frmMain->lstFile, Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(frmMain->intThumbCount, 4);
    frmMain->scbGrh->viewport()->grab();  // each decoding takes seconds
    ASSERT_GT(TestEngine().Scheduler().Pending(), 0);

    QTest::keyClick(frmMain->lstFile, Qt::Key_End);  // another selection: the strip is rebuilt
    ASSERT_EQ(frmMain->intThumbCount, 1);
    QElapsedTimer timer;
    timer.start();
    // Polls for up to 60 s so that a failing run still ends; the limit that matters is the 2 s
    // checked below.
    while (TestEngine().Scheduler().Pending() > 0 && timer.elapsed() < 60000)
        QTest::qWait(5);
    EXPECT_LT(timer.elapsed(), 2000) << "the old thumbnails' decodings go on";
}
