#include "browser/picture_windows.h"

#include <QPointer>
#include <QTimer>
#include <deque>
#include <memory>

#include "browser/picture_window.h"
#include "strip/thumb_strip.h"
#include "toolkit/application.h"
#include "toolkit/image.h"

namespace {

const QString kViewLimitMessage = QStringLiteral("表示できる画像は300枚までです。");

// Up to 300 windows opened at once would all be painted in one turn of the
// event loop and freeze the interface for it; so they are shown at once but
// painted a few per turn.
constexpr int kWindowsPaintedPerTurn = 8;
constexpr int kTurnGapMs = 1;  // a real timer, so that the paints of a slice run before the next

using TWaitingWindows = std::shared_ptr<std::deque<QPointer<QWidget>>>;

void PaintNextSlice(const TWaitingWindows& waiting) {
    for (int painted = 0; painted < kWindowsPaintedPerTurn && !waiting->empty(); ++painted) {
        if (QWidget* window = waiting->front()) {
            window->setUpdatesEnabled(true);
            // Painted now, within this slice: a window shown while held back
            // is not painted by the update that enabling asks for.
            window->repaint();
        }
        waiting->pop_front();
    }
    if (!waiting->empty())
        QTimer::singleShot(kTurnGapMs, [waiting] { PaintNextSlice(waiting); });
}

// Holds back the painting of a window just shown, until PaintNextSlice lets it
// paint on a later turn (let go in the same turn, a window may miss its first paint).
void HoldBack(QWidget* window, const TWaitingWindows& waiting) {
    window->setUpdatesEnabled(false);
    waiting->push_back(window);
}

}  // namespace

void TPictureWindows::Open(const TImage& thumbnail) {
    // Hidden windows still count: they are freed only by close-all or a rebuild.
    if (IsFull()) {
        Application->MessageBox(kViewLimitMessage);
        return;
    }
    auto* window = new TPictureWindow(owner_, thumbnail);
    // Stored and counted at once, so that close-all frees it whatever happens next.
    frmView[static_cast<std::size_t>(intViewCount)] = window;
    ++intViewCount;
    window->addActions(shared_);
    window->show();
    window->raise();
    window->activateWindow();
    // The desktop chose the place; only the size is ours.
    window->SetWidth(640);
    window->SetHeight(480);
}

void TPictureWindows::OpenAll(const TThumbStrip& strip) {
    const auto waiting = std::make_shared<std::deque<QPointer<QWidget>>>();
    const std::int32_t count = strip.intThumbCount;
    bool limitReached = false;
    int opened = 0;
    for (std::int32_t i = 0; i < count && !limitReached; ++i) {
        limitReached = IsFull();
        if (!limitReached) {
            Open(*strip.Thumb(i));
            if (++opened > kWindowsPaintedPerTurn)
                HoldBack(frmView[static_cast<std::size_t>(intViewCount - 1)], waiting);
        }
    }
    if (!waiting->empty())
        QTimer::singleShot(kTurnGapMs, [waiting] { PaintNextSlice(waiting); });
    if (limitReached)
        Application->MessageBox(kViewLimitMessage);
}

void TPictureWindows::CloseAll() {
    for (std::int32_t i = 0; i < intViewCount && i < MaxPictures; ++i) {
        delete frmView[static_cast<std::size_t>(i)];
        frmView[static_cast<std::size_t>(i)] = nullptr;
    }
    intViewCount = 0;
}
