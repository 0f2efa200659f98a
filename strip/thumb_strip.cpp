#include "strip/thumb_strip.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QScrollBar>

#include <utility>

#include "engine/picture_engine.h"
#include "errors/exceptions.h"
#include "toolkit/error_log.h"
#include "toolkit/image.h"

// Where a rebuild's time goes, for QT_LOGGING_RULES="quimbly.strip=true".
Q_LOGGING_CATEGORY(lcQuimblyStrip, "quimbly.strip", QtWarningMsg)

namespace {

// The reader of the files out of view takes the interface thread for a slice
// at most this long on each tick, so that paints and input keep coming; it
// looks less often while it waits for the page in view.
constexpr qint64 kReadSliceNs = 2'000'000;
constexpr int kReadTickMs = 1;
constexpr int kWaitTickMs = 5;

constexpr int kThumbPitch = 168;  // from one box's left edge to the next one's
constexpr int kThumbMargin = 8;   // before the first box and above the boxes
constexpr int kThumbWidth = 160;
constexpr int kThumbHeight = 120;
constexpr int kStripHeight = 128;

// The content is exactly as large as the thumbnails need; the scroll box shows
// a scroll bar only while that exceeds what is visible.
void SetStripExtent(QWidget& holder, int thumbnails) {
    holder.resize(kThumbPitch * thumbnails, thumbnails > 0 ? kStripHeight : 0);
}

TImage* NewThumbnail(TPictureEngine& engine, QWidget& holder, int n, const QString& path,
                     const TThumbStrip::TClickHandler& onClick) {
    auto* box = new TImage(engine, &holder);
    box->setGeometry(n * kThumbPitch + kThumbMargin, kThumbMargin, kThumbWidth, kThumbHeight);
    box->SetProportional(true);
    box->SetCenter(true);
    box->SetThumbnail(true);
    box->setCursor(Qt::PointingHandCursor);
    box->SetHint(path);
    // A screen reader names a thumbnail by its file and describes it by the whole path.
    box->setAccessibleName(path.mid(path.lastIndexOf(u'/') + 1));
    box->OnClick = onClick;
    box->show();
    return box;
}

void LoadThumbnail(TImage& box, const QString& path) {
    // The one place that drops a load error on purpose: a file that cannot be
    // read keeps its empty box in the strip, counted like the others, and the
    // walk goes on with the next file.
    try {
        box.Picture()->LoadFromFile(path);
    } catch (const Exception& e) {
        LogDroppedError(&box, e, path);
    } catch (const std::bad_alloc& e) {
        LogDroppedError(&box, e, path);
    }
}

}  // namespace

TThumbStrip::TThumbStrip(TPictureEngine& engine) : engine_(engine) {
    reader_.SetInterval(kReadTickMs);
    reader_.SetOnTimer([this] { ReadSlice(); });
}

TImage* TThumbStrip::Thumb(int i) const {
    if (i < 0 || i >= intThumbCount || i >= MaxThumbs)
        return nullptr;
    Read(i);
    return imgThumb[static_cast<std::size_t>(i)];
}

bool TThumbStrip::Append(TImage* box) {
    if (IsFull())
        return false;
    imgThumb[static_cast<std::size_t>(intThumbCount)] = box;
    ++intThumbCount;
    return true;
}

void TThumbStrip::FreeAll() {
    for (std::int32_t i = 0; i < intThumbCount && i < MaxThumbs; ++i) {
        delete imgThumb[static_cast<std::size_t>(i)];
        imgThumb[static_cast<std::size_t>(i)] = nullptr;
        unread_[static_cast<std::size_t>(i)].clear();
    }
    intThumbCount = 0;
    nextUnread_ = firstInView_ = endInView_ = 0;
    pageServed_ = false;
    reader_.SetEnabled(false);
}

bool TThumbStrip::Rebuild(QScrollArea& view, const QStringList& paths, const TClickHandler& onClick) {
    QElapsedTimer timer;
    timer.start();
    FreeAll();
    QWidget& holder = *view.widget();
    SetStripExtent(holder, 0);
    view.horizontalScrollBar()->setValue(0);
    view.verticalScrollBar()->setValue(0);

    // Every box first, each file read later: the boxes in view read theirs
    // (in ViewChanged), the others after the first page (ReadSlice).
    for (const QString& path : paths) {
        TImage* box = NewThumbnail(engine_, holder, intThumbCount, path, onClick);
        // Counted as soon as it is in the strip, so that strip, imgThumb and
        // intThumbCount agree whatever happens next.
        Append(box);
        unread_[static_cast<std::size_t>(intThumbCount - 1)] = path;
        if (IsFull())
            break;
    }
    SetStripExtent(holder, intThumbCount);
    const qint64 made = timer.nsecsElapsed();
    ViewChanged(view);
    reader_.SetEnabled(true);
    qCDebug(lcQuimblyStrip, "rebuild of %d boxes: %.1f ms to make them, %.1f ms to ask for the page in view",
            intThumbCount, static_cast<double>(made) * 1e-6, static_cast<double>(timer.nsecsElapsed() - made) * 1e-6);
    return !IsFull();
}

bool TThumbStrip::PageInViewWaits() const {
    for (std::int32_t i = firstInView_; i < endInView_ && i < intThumbCount; ++i)
        if (imgThumb[static_cast<std::size_t>(i)]->DecodingPending())
            return true;
    return false;
}

void TThumbStrip::ReadSlice() {
    // The last arrival for the page in view asks for a paint that comes on
    // the event loop's next turn, before its next tick: one tick is let pass.
    if (PageInViewWaits()) {
        pageServed_ = false;
        reader_.SetInterval(kWaitTickMs);
        return;
    }
    reader_.SetInterval(kReadTickMs);
    if (!std::exchange(pageServed_, true))
        return;
    QElapsedTimer slice;
    slice.start();
    const std::int32_t first = nextUnread_;
    while (nextUnread_ < intThumbCount && slice.nsecsElapsed() < kReadSliceNs)
        Read(nextUnread_++);
    qCDebug(lcQuimblyStrip, "read boxes %d to %d in %.1f ms", first, nextUnread_ - 1,
            static_cast<double>(slice.nsecsElapsed()) * 1e-6);
    if (nextUnread_ >= intThumbCount)
        reader_.SetEnabled(false);
}

void TThumbStrip::Read(std::int32_t i) const {
    QString& path = unread_[static_cast<std::size_t>(i)];
    if (path.isEmpty())
        return;
    const QString file = std::exchange(path, QString());
    LoadThumbnail(*imgThumb[static_cast<std::size_t>(i)], file);
}

void TThumbStrip::ViewChanged(const QScrollArea& view) {
    const QRect visible(view.widget()->mapFrom(view.viewport(), QPoint(0, 0)), view.viewport()->size());
    const QRect ahead = visible.translated(visible.width(), 0);
    const std::int32_t count = std::min(intThumbCount, MaxThumbs);
    const auto within = [&](std::int32_t i, const QRect& area) {
        const TImage* box = imgThumb[static_cast<std::size_t>(i)];
        return box && box->geometry().intersects(area);
    };
    firstInView_ = count;
    endInView_ = 0;
    for (std::int32_t i = 0; i < count; ++i)
        if (within(i, visible)) {
            Read(i);
            firstInView_ = std::min(firstInView_, i);
            endInView_ = i + 1;
        }
    {
        // The whole page is queued before a worker takes any of it, so that
        // the page ahead never starts first. Right to left: the scheduler
        // takes the newest first among equals, so the leftmost box is decoded
        // first. The boxes stand in one row, so those in view are a run.
        const TDecodeScheduler::THold hold(engine_.Scheduler());
        for (std::int32_t i = endInView_ - 1; i >= firstInView_; --i)
            imgThumb[static_cast<std::size_t>(i)]->AskForPixels(true);
    }
    for (std::int32_t i = count - 1; i >= 0; --i) {
        TImage* box = imgThumb[static_cast<std::size_t>(i)];
        if (!box || (i >= firstInView_ && i < endInView_))
            continue;
        if (within(i, ahead)) {
            Read(i);
            box->AskForPixels(false);
        } else {
            box->DropPendingDecoding();
        }
    }
}
