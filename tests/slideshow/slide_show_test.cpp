/*
 * Drives the slide show window through the shared fixture. Each test builds a thumbnail strip with
 * BuildStrip, opens the window modally through WithSlideShow, and checks its scroll bar, caption,
 * shown picture and timer. TickRecorder wraps the window's timer handler so that each tick is
 * captured and the show is stopped after a set count. StartFast starts the show and then cuts its
 * period to 3 ms. The global windows frmSlide, frmMain and frmTime keep their state between
 * openings, so values such as intSlideNext and intSlideTime carry over from one WithSlideShow call
 * to the next.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QApplication>
#include <QMenuBar>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWindow>
#include <QToolButton>
#include <vector>

#include "browser/frm_main.h"
#include "picture/picture.h"
#include "slideshow/frm_slide.h"
#include "slideshow/frm_time.h"
#include "strip/thumb_strip.h"
#include "tests/slideshow/slide_fixture.h"
#include "tests/support/test_engine.h"
#include "tests/support/decode_wait.h"
#include "toolkit/image.h"
#include "toolkit/timer.h"

namespace {

// What each tick left on screen: the picture's number and the caption.
struct Tick {
    // Filled from the shown picture's width, so the number is right only because picture n is n
    // pixels wide.
    int picture;
    QString caption;
    // Read after the window's own handler ran, so it is the position the following tick will
    // select.
    int nextPosition;
};

// Records ticks and switches the show off after the wanted number, so that
// no tick comes after the test has looked.
class TickRecorder {
public:
    // The window's own tick handler keeps running, before each record.
    explicit TickRecorder(int wanted) : wanted_(wanted), kept_(frmSlide->timSlide->OnTimer()) {
        // The kept handler runs first, so the recorded picture and caption are the ones this tick
        // put on screen.
        frmSlide->timSlide->SetOnTimer([this] {
            kept_();
            ticks.push_back({frmSlide->imgSlide->Picture()->Width(), frmSlide->windowHandle()->title(),
                             frmSlide->intSlideNext});
            // Stopping from inside the handler means no further tick can land between the last
            // record and the test's checks; afterwards the timer reports not enabled.
            if (static_cast<int>(ticks.size()) >= wanted_)
                frmSlide->mnuFileTClick(frmSlide);
        });
    }
    // Restores the window's handler, which is why tests put a recorder in an inner scope before
    // making another one.
    ~TickRecorder() { frmSlide->timSlide->SetOnTimer(kept_); }
    // Spins the event loop for up to 10 s; a false result means too few ticks came, and callers
    // ASSERT on it.
    bool Wait() {
        return QTest::qWaitFor([this] { return static_cast<int>(ticks.size()) >= wanted_; }, 10000);
    }
    std::vector<Tick> ticks;

private:
    int wanted_;
    std::function<void()> kept_;
};

// Starts the show by its command, then shortens the period so that the test
// does not wait whole seconds for each tick.
void StartFast() {
    frmSlide->mnuFileRClick(frmSlide);
    // Setting the interval after the start command replaces the 1000 ms period that the command
    // sets.
    frmSlide->timSlide->SetInterval(3);
}

// Rebuilds the style option the bar paints with, so that the style's slider rectangle, and so its
// centre, matches the thumb as drawn; mouse presses there grab the thumb.
QPoint ThumbCentre(QScrollBar* bar) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    option.subControls = QStyle::SC_All;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar).center();
}

}  // namespace

using SlideShowTest = SlideFixture;

// No BuildStrip here, so the strip is empty and the open command must leave the window hidden and
// not modal.
TEST_F(SlideShowTest, NothingOpensWithoutThumbnails) {
    frmMain->mnuSlideOpenClick(frmMain);
    EXPECT_FALSE(frmSlide->isVisible());
    EXPECT_FALSE(frmSlide->IsModalShowing());
}

// A slide show whose strip was freed first sees an empty strip: nothing
// opens, nothing reads freed memory.
TEST(SlideShowStrip, AStripFreedFirstLeavesAnEmptyStrip) {
    auto strip = std::make_unique<TThumbStrip>(TestEngine());
    TfrmSlide slide(*strip);
    // The strip is destroyed before the window touches it; each of the next three calls is a path
    // that reads the strip.
    strip.reset();
    slide.OpenAtFirstPicture();
    slide.PrefetchAfter(1);
    slide.scbSlideChange(nullptr);
    EXPECT_FALSE(slide.isVisible());
}

TEST_F(SlideShowTest, OpensOnTheFirstPictureAndTicksThroughTheStrip) {
    BuildStrip(3);
    WithSlideShow([&] {
        EXPECT_TRUE(frmSlide->IsModalShowing());
        EXPECT_EQ(Caption(), PathOf(1));
        EXPECT_EQ(PictureNumber(), 1);
        // The bar is 1-based: with three thumbnails its range is 1 to 3, and the show opens
        // stopped.
        EXPECT_EQ(frmSlide->scbSlide->minimum(), 1);
        EXPECT_EQ(frmSlide->scbSlide->maximum(), 3);
        EXPECT_EQ(frmSlide->scbSlide->value(), 1);
        EXPECT_FALSE(frmSlide->timSlide->Enabled());

        frmSlide->mnuFileRClick(frmSlide);
        EXPECT_TRUE(frmSlide->timSlide->Enabled());
        EXPECT_EQ(frmSlide->timSlide->Interval(), 1000);

        // Shown at the start, then after each of five ticks.
        TickRecorder recorder(5);
        frmSlide->timSlide->SetInterval(3);
        ASSERT_TRUE(recorder.Wait());
        // With three pictures the positions wrap: 1, 2, 3, then 1 and 2 again, after which the
        // next position is 3.
        const int expected[] = {1, 2, 3, 1, 2};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(recorder.ticks[i].picture, expected[i]) << "tick " << i + 1;
            EXPECT_EQ(recorder.ticks[i].caption, PathOf(expected[i])) << "tick " << i + 1;
        }
        EXPECT_EQ(frmSlide->intSlideNext, 3);
    });
}

TEST_F(SlideShowTest, ThePictureIsDrawnScaledIntoTheWindow) {
    BuildStrip(3);
    WithSlideShow([&] {
        frmSlide->scbSlide->setValue(3);
        // This first grab paints and so asks for the decode; SettleDecoding waits for it to
        // finish, and the second grab then sees the decoded pixels.
        frmSlide->imgSlide->grab();
        ASSERT_TRUE(SettleDecoding());
        const QImage shown = frmSlide->imgSlide->grab().toImage();
        const QRgb centre = shown.pixel(shown.width() / 2, shown.height() / 2);
        // Picture 3 is 3 x 1 pixels of one colour, stretched to the full width.
        const QRgb expected = PictureColour(3);
        // Each channel may differ by up to 12 levels from the picture's colour.
        EXPECT_NEAR(qRed(centre), qRed(expected), 12);
        EXPECT_NEAR(qGreen(centre), qGreen(expected), 12);
        EXPECT_NEAR(qBlue(centre), qBlue(expected), 12);
        // x is at five sixths of the width (500 for a 600-pixel grab), near the right, so it is
        // covered only if the 3-pixel picture is stretched across the window.
        const QRgb edge = shown.pixel(shown.width() / 2 + shown.width() / 3, shown.height() / 2);
        EXPECT_NEAR(qBlue(edge), qBlue(expected), 12) << "stretched across the width";
    });
}

TEST_F(SlideShowTest, TheNextPictureIsDecodedAheadAndShownAtTheFirstPaint) {
    BuildStrip(3);
    WithSlideShow([&] {
        ASSERT_TRUE(SettleDecoding());  // the picture after the first one is decoded by now
        frmSlide->scbSlide->setValue(2);
        // Grabbing with no settle in between passes only if picture 2 was decoded while picture 1
        // was on screen.
        const QImage shown = frmSlide->imgSlide->grab().toImage();  // no waiting
        const QRgb centre = shown.pixel(shown.width() / 2, shown.height() / 2);
        const QRgb expected = PictureColour(2);
        EXPECT_NEAR(qRed(centre), qRed(expected), 12);
        EXPECT_NEAR(qGreen(centre), qGreen(expected), 12);
        EXPECT_NEAR(qBlue(centre), qBlue(expected), 12);
    });
}

TEST_F(SlideShowTest, TheCaptionShowsEveryPathAsItIs) {
    // Qt window titles treat "[*]" as the modified marker, so paths containing it check that the
    // caption is passed through unchanged.
    BuildStrip(2, QStringLiteral("mark[*]name"));
    WithSlideShow([&] {
        EXPECT_EQ(Caption(), PathOf(1));
        frmSlide->scbSlide->setValue(2);
        EXPECT_EQ(Caption(), PathOf(2));
    });
}

// With one thumbnail the range is 1 to 1; every tick shows picture 1 and keeps next at 1, and the
// bar never emits valueChanged.
TEST_F(SlideShowTest, OneThumbnailNeverChanges) {
    BuildStrip(1);
    WithSlideShow([&] {
        EXPECT_EQ(frmSlide->scbSlide->minimum(), 1);
        EXPECT_EQ(frmSlide->scbSlide->maximum(), 1);
        int changes = 0;
        QObject::connect(frmSlide->scbSlide, &QScrollBar::valueChanged, frmSlide, [&] { ++changes; });
        TickRecorder recorder(3);
        StartFast();
        ASSERT_TRUE(recorder.Wait());
        for (const Tick& tick : recorder.ticks) {
            EXPECT_EQ(tick.picture, 1);
            EXPECT_EQ(tick.caption, PathOf(1));
            EXPECT_EQ(tick.nextPosition, 1);
        }
        EXPECT_EQ(changes, 0);
    });
}

TEST_F(SlideShowTest, DraggingTheThumbFollowsLiveAndTicksKeepTheirOrder) {
    BuildStrip(3);
    WithSlideShow([&] {
        QScrollBar* bar = frmSlide->scbSlide;
        // One tick has shown picture 1, so the next tick selects 2.
        {
            // Inner scope: the recorder restores the handler before the drag begins.
            TickRecorder recorder(1);
            StartFast();
            ASSERT_TRUE(recorder.Wait());
        }
        ASSERT_EQ(frmSlide->intSlideNext, 2);
        // Restarts the show that the recorder stopped; the huge interval keeps the timer enabled
        // but stops any tick from firing during the drag.
        frmSlide->mnuFileRClick(frmSlide);
        frmSlide->timSlide->SetInterval(100000);

        const QPoint grip = ThumbCentre(bar);
        QTest::mousePress(bar, Qt::LeftButton, {}, grip);
        ASSERT_TRUE(bar->isSliderDown());
        // Roughly one value's travel: the track is the width minus two arrow buttons as wide as
        // the bar is high, so a 300 by 20 bar gives (300 - 40) / 3 = 86 pixels.
        const int step = (bar->width() - 2 * bar->height()) / 3;
        QTest::mouseMove(bar, grip + QPoint(step, 0));
        EXPECT_TRUE(bar->isSliderDown());
        // The value, caption and picture change while the button is still down, not only on
        // release.
        EXPECT_EQ(bar->value(), 2);
        EXPECT_EQ(Caption(), PathOf(2));
        EXPECT_EQ(PictureNumber(), 2);
        // The far right edge pins the value at the maximum, 3.
        QTest::mouseMove(bar, QPoint(bar->width() - 1, grip.y()));
        EXPECT_EQ(bar->value(), 3);
        EXPECT_EQ(Caption(), PathOf(3));
        EXPECT_EQ(PictureNumber(), 3);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() - 1, grip.y()));

        TickRecorder recorder(1);
        // The next tick fires only after this shorter period, so it reveals which position the
        // timer selects after the drag.
        frmSlide->timSlide->SetInterval(3);
        ASSERT_TRUE(recorder.Wait());
        EXPECT_EQ(recorder.ticks[0].picture, 2) << "the tick selects intSlideNext, not the one after the dragged";
        EXPECT_EQ(recorder.ticks[0].caption, PathOf(2));
    });
}

TEST_F(SlideShowTest, ScrollBarKeysAndTroughStepByOne) {
    BuildStrip(4);
    WithSlideShow([&] {
        QScrollBar* bar = frmSlide->scbSlide;
        // The bar has focus on opening, so key clicks reach it; PageDown moving by one shows that
        // the page step is also 1.
        EXPECT_EQ(QApplication::focusWidget(), bar);
        QTest::keyClick(bar, Qt::Key_Right);
        EXPECT_EQ(bar->value(), 2);
        QTest::keyClick(bar, Qt::Key_PageDown);
        EXPECT_EQ(bar->value(), 3);
        QTest::keyClick(bar, Qt::Key_End);
        EXPECT_EQ(bar->value(), 4);
        EXPECT_EQ(Caption(), PathOf(4));
        QTest::keyClick(bar, Qt::Key_Home);
        EXPECT_EQ(bar->value(), 1);
        // Just left of the right arrow button, in the trough past the thumb, which sits at value
        // 1.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - bar->height() - 2, bar->height() / 2));
        EXPECT_EQ(bar->value(), 2) << "a click in the trough moves by 1";
        EXPECT_EQ(Caption(), PathOf(2));
    });
}

TEST_F(SlideShowTest, StopAndStartResumeWithTheNextPositionAfterAFullPeriod) {
    BuildStrip(3);
    WithSlideShow([&] {
        {
            TickRecorder recorder(2);
            StartFast();
            ASSERT_TRUE(recorder.Wait());  // stops the show after the second tick
        }
        EXPECT_FALSE(frmSlide->timSlide->Enabled());
        EXPECT_EQ(PictureNumber(), 2);
        EXPECT_EQ(frmSlide->intSlideNext, 3);

        // The show is stopped here; waiting 60 ms before starting means a countdown carried over
        // from before would read at most about 940, below the 980 checked next.
        frmSlide->timSlide->SetInterval(1000);
        QTest::qWait(60);
        frmSlide->mnuFileRClick(frmSlide);
        EXPECT_GT(frmSlide->timSlide->RemainingTime(), 980) << "the first tick is one full period after start";

        TickRecorder recorder(1);
        frmSlide->timSlide->SetInterval(3);
        ASSERT_TRUE(recorder.Wait());
        // Restarting resumes at the stored next position, 3, not at the first picture.
        EXPECT_EQ(recorder.ticks[0].picture, 3);
    });
}

TEST_F(SlideShowTest, StartWhileRunningKeepsTheCountdown) {
    BuildStrip(3);
    WithSlideShow([&] {
        frmSlide->mnuFileRClick(frmSlide);
        // After 120 ms of the 1000 ms period the remaining time must be under 900, so that a reset
        // by the second start would show.
        QTest::qWait(120);
        const int before = frmSlide->timSlide->RemainingTime();
        ASSERT_LT(before, 900);
        frmSlide->mnuFileRClick(frmSlide);
        EXPECT_LE(frmSlide->timSlide->RemainingTime(), before);
        EXPECT_EQ(frmSlide->timSlide->Interval(), 1000);
    });
}

TEST_F(SlideShowTest, TheIntervalDialogStopsTheShowForGood) {
    BuildStrip(3);
    WithSlideShow([&] {
        frmSlide->mnuFileRClick(frmSlide);
        // Ctrl+T on the focused bar opens the interval dialog; the show is off while the dialog is
        // modal.
        WithIntervalDialog([] { QTest::keyClick(frmSlide->scbSlide, Qt::Key_T, Qt::ControlModifier); },
                           [] {
                               EXPECT_TRUE(frmTime->IsModalShowing());
                               EXPECT_FALSE(frmSlide->timSlide->Enabled());
                           });
        EXPECT_TRUE(frmSlide->isVisible());
        EXPECT_FALSE(frmSlide->timSlide->Enabled());
        QTest::qWait(30);
        // Thirty milliseconds after the dialog closed, the timer is still not ticking, so the show
        // stays stopped.
        EXPECT_FALSE(frmSlide->timSlide->IsTicking());
    });
}

TEST_F(SlideShowTest, ClosingStopsTheShowAndTheNextOpeningFindsItStopped) {
    BuildStrip(3);
    // Each way of closing gets its own opening with the show running; after every one the timer is
    // off, and the next opening starts stopped.
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"menu", [] { frmSlide->mnuFileC->trigger(); }},
        {"tool bar", [] { QTest::mouseClick(frmSlide->tlbMainClose, Qt::LeftButton); }},
        {"close box", [] { frmSlide->Close(); }},
    };
    for (const auto& way : ways) {
        const char* name = way.first;
        const std::function<void()>& close = way.second;
        WithSlideShow([&] {
            EXPECT_FALSE(frmSlide->timSlide->Enabled()) << name;
            frmSlide->mnuFileRClick(frmSlide);
            close();
            EXPECT_FALSE(frmSlide->isVisible()) << name;
        });
        EXPECT_FALSE(frmSlide->timSlide->Enabled()) << name;
        EXPECT_FALSE(frmSlide->timSlide->IsTicking()) << name;
    }
}

TEST_F(SlideShowTest, ReopeningAfterARebuildClampsThenWraps) {
    BuildStrip(3);
    WithSlideShow([&] {
        TickRecorder recorder(2);
        StartFast();
        ASSERT_TRUE(recorder.Wait());
    });
    // The first opening ends with next at 3; the rebuilt strip has only 2 pictures.
    ASSERT_EQ(frmSlide->intSlideNext, 3);

    BuildStrip(2, QStringLiteral("new"));
    WithSlideShow([&] {
        EXPECT_EQ(Caption(), PathOf(1));
        EXPECT_EQ(PictureNumber(), 1);
        EXPECT_EQ(frmSlide->scbSlide->value(), 1);
        EXPECT_EQ(frmSlide->scbSlide->maximum(), 2);
        // Reopening shows picture 1 but keeps next at 3; the first tick clamps 3 to the last
        // position, 2, then wraps next to 1.
        EXPECT_EQ(frmSlide->intSlideNext, 3);
        TickRecorder recorder(2);
        StartFast();
        ASSERT_TRUE(recorder.Wait());
        EXPECT_EQ(recorder.ticks[0].picture, 2);
        EXPECT_EQ(recorder.ticks[0].caption, PathOf(2));
        EXPECT_EQ(recorder.ticks[0].nextPosition, 1);
        EXPECT_EQ(recorder.ticks[1].picture, 1);
        EXPECT_EQ(recorder.ticks[1].caption, PathOf(1));
    });
}

TEST_F(SlideShowTest, ShortcutsAndToolBarButtonsRunTheirCommands) {
    BuildStrip(2);
    WithSlideShow([&] {
        QWidget* focus = frmSlide->scbSlide;
        QTest::keyClick(focus, Qt::Key_F5);
        EXPECT_TRUE(frmSlide->timSlide->Enabled()) << "F5 starts";
        QTest::keyClick(focus, Qt::Key_F4);
        EXPECT_FALSE(frmSlide->timSlide->Enabled()) << "F4 stops";

        QTest::mouseClick(frmSlide->tlbMainSlide, Qt::LeftButton);
        EXPECT_TRUE(frmSlide->timSlide->Enabled());
        QTest::mouseClick(frmSlide->tlbMainStop, Qt::LeftButton);
        EXPECT_FALSE(frmSlide->timSlide->Enabled());

        frmSlide->mnuFileRClick(frmSlide);
        // The time button opens the interval dialog, which stops the show that was just started.
        WithIntervalDialog([] { QTest::mouseClick(frmSlide->tlbMainTime, Qt::LeftButton); },
                           [] { EXPECT_FALSE(frmSlide->timSlide->Enabled()); });
    });
}

TEST_F(SlideShowTest, F5InTheMainWindowOpensTheShowAndF5InsideStartsIt) {
    BuildStrip(2);
    frmMain->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
    // The second argument opens the show: here F5 in the main window, and below the main tool bar
    // button.
    WithSlideShow(
        [&] {
            EXPECT_EQ(Caption(), PathOf(1));
            EXPECT_FALSE(frmSlide->timSlide->Enabled());
            // While the show is modal it is the active modal widget, so input to the main window
            // is refused.
            EXPECT_EQ(QApplication::activeModalWidget(), frmSlide) << "the main window refuses input";
            QTest::keyClick(frmSlide->scbSlide, Qt::Key_F5);
            EXPECT_TRUE(frmSlide->timSlide->Enabled());
        },
        [] { QTest::keyClick(frmMain, Qt::Key_F5); });
    WithSlideShow([&] { EXPECT_EQ(Caption(), PathOf(1)); },
                  [] { QTest::mouseClick(frmMain->tlbMainSlide, Qt::LeftButton); });
}

TEST_F(SlideShowTest, TheChosenIntervalTakesEffectAtTheNextStart) {
    BuildStrip(2);
    WithSlideShow([&] {
        // The dialog's slider runs to 10 (End) in seconds; closing stores 10 in intSlideTime but
        // does not start the show.
        WithIntervalDialog([] { frmSlide->mnuViewT->trigger(); },
                           [] {
                               EXPECT_EQ(frmTime->tkbSlide->value(), 1) << "the first opening shows 1";
                               QTest::keyClick(frmTime->tkbSlide, Qt::Key_End);
                               EXPECT_EQ(frmTime->tkbSlide->value(), 10);
                           });
        EXPECT_EQ(frmSlide->intSlideTime, 10);
        EXPECT_FALSE(frmSlide->timSlide->Enabled());
        frmSlide->mnuFileRClick(frmSlide);
        // The new interval is applied only at the next start: 10 s, or 10000 ms.
        EXPECT_EQ(frmSlide->timSlide->Interval(), 10000);
        EXPECT_GT(frmSlide->timSlide->RemainingTime(), 9900);

        WithIntervalDialog([] { frmSlide->mnuViewT->trigger(); },
                           [] { EXPECT_EQ(frmTime->tkbSlide->value(), 10) << "the dialog keeps the last value"; });
        EXPECT_EQ(frmSlide->intSlideTime, 10) << "closing without moving keeps the interval";
    });
}
