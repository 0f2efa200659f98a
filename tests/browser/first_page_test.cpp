// The order in which a rebuilt strip's thumbnails are served: the page in view,
// left to right, before the page ahead, also when its window becomes active
// meanwhile, and drawn before the files out of view are read; on an engine of one worker, so that the order of the results is
// the order in which the scheduler took the decodings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <cstring>
#include <vector>

#include "engine/picture_engine.h"
#include "strip/thumb_strip.h"
#include "tests/support/device_pixels.h"
#include "tests/support/jpeg_fixtures.h"
#include "toolkit/image.h"

namespace {

// Notes, as each decoding's results reach the interface thread, which boxes
// had their results already: the n-th arrival sees the boxes served by the
// first n - 1.
class TArrivalWatch : public QObject {
public:
    TArrivalWatch(TDecodeScheduler& scheduler, const TThumbStrip& strip) : strip_(strip) {
        scheduler.installEventFilter(this);
    }
    // For each box, how many arrivals came before its own; -1 while it waits.
    std::vector<int> served;

    void Look() {
        served.resize(static_cast<std::size_t>(strip_.intThumbCount), -1);
        for (int i = 0; i < strip_.intThumbCount; ++i)
            if (served[static_cast<std::size_t>(i)] < 0 && Asked(i) && !strip_.Thumb(i)->DecodingPending())
                served[static_cast<std::size_t>(i)] = arrivals_;
    }
    void NoteAsked() {
        asked_.assign(static_cast<std::size_t>(strip_.intThumbCount), false);
        for (int i = 0; i < strip_.intThumbCount; ++i)
            asked_[static_cast<std::size_t>(i)] = strip_.Thumb(i)->DecodingPending();
        served.assign(asked_.size(), -1);
    }
    bool Asked(int i) const { return asked_[static_cast<std::size_t>(i)]; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() >= QEvent::User) {
            Look();
            ++arrivals_;
        }
        return false;
    }

private:
    const TThumbStrip& strip_;
    std::vector<bool> asked_;
    int arrivals_ = 0;
};

// Writes count distinct photo-like JPEG files of 800 x 600; their paths.
QStringList WritePhotos(const QTemporaryDir& folder, int count) {
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << folder.path() + QStringLiteral("/p%1.jpg").arg(i, 2, 10, QChar(u'0'));
        if (!WriteTestFile(paths.back(), EncodeTestJpeg({.width = 800, .height = 600, .photoLike = true, .photoSeed = i})))
            return {};
    }
    return paths;
}

// Turns the event loop until the engine has nothing queued or running, and
// once more for the last arrival.
void Drain(TPictureEngine& engine) {
    while (engine.Scheduler().Pending() > 0)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    QApplication::processEvents();
}

// A strip view three boxes and a bit of the fourth wide, shown.
void ShowView(QScrollArea& view) {
    view.setWidget(new QWidget);
    view.resize(3 * 168 + 20, 150);
    view.show();
}

// Notes which boxes painted after their pixels had come (a paint while no
// decoding is pending draws what arrived), and what those were when a file
// was found not to be a picture (the strip logs the error as it reads the file).
class TPaintsAtFailure : public QObject {
public:
    explicit TPaintsAtFailure(const TThumbStrip& strip) : strip_(strip) {
        current_ = this;
        qApp->installEventFilter(this);
        QLoggingCategory::setFilterRules(QStringLiteral("quimbly.errors=true"));
        previous_ = qInstallMessageHandler(&Handle);
    }
    ~TPaintsAtFailure() override {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
        qApp->removeEventFilter(this);
        current_ = nullptr;
    }
    // Per box, at the failure: painted with its pixels, and still waiting for them.
    std::vector<bool> drawn, pending;
    bool failed = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !failed)
            for (int i = 0; i < strip_.intThumbCount; ++i)
                if (watched == strip_.imgThumb[static_cast<std::size_t>(i)] &&
                    !strip_.imgThumb[static_cast<std::size_t>(i)]->DecodingPending())
                    drawnSoFar_.insert(i);
        return false;
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (current_ && !current_->failed && context.category && std::strcmp(context.category, "quimbly.errors") == 0) {
            current_->Note();
            return;
        }
        if (current_ && current_->previous_)
            current_->previous_(type, context, message);
    }
    void Note() {
        failed = true;
        for (int i = 0; i < strip_.intThumbCount; ++i) {
            drawn.push_back(drawnSoFar_.contains(i));
            pending.push_back(strip_.imgThumb[static_cast<std::size_t>(i)]->DecodingPending());
        }
    }

    static inline TPaintsAtFailure* current_ = nullptr;
    const TThumbStrip& strip_;
    QSet<int> drawnSoFar_;
    QtMessageHandler previous_ = nullptr;
};

}  // namespace

TEST(FirstPageTest, ThePageInViewIsDrawnBeforeAFileOutOfViewIsRead) {
    QTemporaryDir folder;
    QStringList paths = WritePhotos(folder, 7);
    ASSERT_EQ(paths.size(), 7);
    paths << folder.path() + QStringLiteral("/broken.jpg");  // out of view, beyond the page ahead
    ASSERT_TRUE(WriteTestFile(paths.back(), QByteArray("not a picture")));
    TPictureEngine engine(TPictureEngine::TSettings{});
    QScrollArea view;
    ShowView(view);
    TThumbStrip strip(engine);
    TPaintsAtFailure watch(strip);

    strip.Rebuild(view, paths, {});
    ASSERT_EQ(strip.intThumbCount, 8) << "every box is made at once";
    QElapsedTimer timer;
    timer.start();
    while (!watch.failed && timer.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);

    ASSERT_TRUE(watch.failed) << "the broken file was never read";
    const QRect visible(QPoint(0, 0), view.viewport()->size());
    int inView = 0;
    for (int i = 0; i < 7; ++i) {
        if (!strip.Thumb(i)->geometry().intersects(visible))
            continue;
        ++inView;
        EXPECT_FALSE(watch.pending[static_cast<std::size_t>(i)]) << i << ": still decoding when a file out of view was read";
        EXPECT_TRUE(watch.drawn[static_cast<std::size_t>(i)]) << i << ": not drawn when a file out of view was read";
    }
    EXPECT_EQ(inView, 4);
    EXPECT_FALSE(strip.Thumb(7)->geometry().intersects(visible.translated(visible.width(), 0)));
    EXPECT_EQ(strip.Thumb(7)->Picture()->Width(), 0);
}

TEST(FirstPageTest, ThePageInViewIsServedBeforeThePageAhead) {
    QTemporaryDir folder;
    const QStringList paths = WritePhotos(folder, 8);
    ASSERT_EQ(paths.size(), 8);
    TPictureEngine engine(TPictureEngine::TSettings{});  // one worker, nothing kept on disk
    QScrollArea view;
    ShowView(view);
    TThumbStrip strip(engine);
    TArrivalWatch watch(engine.Scheduler(), strip);

    strip.Rebuild(view, paths, {});
    watch.NoteAsked();
    // The window becomes active with the decodings queued: they are re-ranked.
    view.activateWindow();
    Drain(engine);
    watch.Look();

    const QRect visible(QPoint(0, 0), view.viewport()->size());
    std::vector<int> inView, ahead;
    for (int i = 0; i < strip.intThumbCount; ++i) {
        ASSERT_EQ(strip.Thumb(i)->Picture()->Width(), 800) << i << ": every box has read its file";
        if (strip.Thumb(i)->geometry().intersects(visible))
            inView.push_back(i);
        else if (watch.Asked(i))
            ahead.push_back(i);
    }
    ASSERT_EQ(inView.size(), 4u);
    ASSERT_FALSE(ahead.empty()) << "the page ahead is asked for";
    int lastInView = -1;
    for (int i : inView) {
        ASSERT_TRUE(watch.Asked(i)) << i;
        ASSERT_GE(watch.served[static_cast<std::size_t>(i)], 0) << i;
        EXPECT_GT(watch.served[static_cast<std::size_t>(i)], lastInView) << i << ": left to right";
        lastInView = watch.served[static_cast<std::size_t>(i)];
    }
    for (int i : ahead)
        EXPECT_GT(watch.served[static_cast<std::size_t>(i)], lastInView)
            << i << ": a box of the page ahead was served before the page in view was";
}

// On a screen of device pixel ratio 2 (the offscreen platform's screens of
// tests/support/screens.json) the page ahead is asked for at its device size:
// scrolled into view, its thumbnails fill every device pixel at their first
// paint, and nothing is decoded again.
TEST(FirstPageDeviceRatio, ThePageAheadIsMadeAtDeviceSize) {
    QScreen* screen = ScreenOfRatio(2);
    ASSERT_NE(screen, nullptr) << "run with the three screens of tests/support/screens.json";
    QTemporaryDir folder;
    const QStringList paths = WritePhotos(folder, 7);  // the page in view and the page ahead, no more
    ASSERT_EQ(paths.size(), 7);
    TPictureEngine engine(TPictureEngine::TSettings{});  // nothing kept on disk
    QScrollArea view;
    view.move(screen->geometry().topLeft() + QPoint(40, 30));
    ShowView(view);
    ASSERT_EQ(view.devicePixelRatioF(), 2);
    TThumbStrip strip(engine);

    strip.Rebuild(view, paths, {});
    const QRect visible(QPoint(0, 0), view.viewport()->size());
    std::vector<int> ahead;
    for (int i = 0; i < strip.intThumbCount; ++i)
        if (!strip.Thumb(i)->geometry().intersects(visible) && strip.Thumb(i)->DecodingPending())
            ahead.push_back(i);
    ASSERT_FALSE(ahead.empty()) << "the page ahead is asked for";
    Drain(engine);
    const std::uint64_t decoded = engine.Scheduler().Started();

    view.horizontalScrollBar()->setValue(visible.width());
    strip.ViewChanged(view);
    for (int i : ahead) {
        SCOPED_TRACE(i);
        TImage& box = *strip.Thumb(i);
        ASSERT_TRUE(box.geometry().intersects(visible.translated(visible.width(), 0)));
        const QImage shot = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_FALSE(box.DecodingPending()) << "asked again when it came into view";
        ExpectBoxOnDevicePixels(shot, FullDecode(paths[i]), QPoint(0, 0), box.size(), {true, true, false}, 2,
                                box.palette().color(box.backgroundRole()).rgb());
    }
    Drain(engine);
    EXPECT_EQ(engine.Scheduler().Started(), decoded) << "a thumbnail of the page ahead was decoded again";
}
