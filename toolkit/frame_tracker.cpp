/*
 * Keeps the outer size and placement a window set before its frame was known, turning them into a
 * client size once the frame's extra width and height are reported.
 */
#include "toolkit/frame_tracker.h"

#include <algorithm>

std::optional<QSize> FrameTracker::TakeClientSize(QSize client, QSize frameExtra) {
    if (pendingWidth_ < 0 && pendingHeight_ < 0)
        return std::nullopt;
    // A side not kept keeps the current client size. Example: kept outer width 800 with a frame 10
    // wide gives client width 790.
    const int width = pendingWidth_ < 0 ? client.width() : std::max(0, pendingWidth_ - frameExtra.width());
    const int height = pendingHeight_ < 0 ? client.height() : std::max(0, pendingHeight_ - frameExtra.height());
    pendingWidth_ = pendingHeight_ = -1;
    return QSize(width, height);
}

QSize FrameTracker::OuterSize(QSize current) const {
    return {pendingWidth_ >= 0 ? pendingWidth_ : current.width(),
            pendingHeight_ >= 0 ? pendingHeight_ : current.height()};
}

bool FrameTracker::LookAgain(bool frameMayComeLate) {
    if (frameMayComeLate && frameChecks_ < kFrameChecks) {
        ++frameChecks_;
        return true;
    }
    // After 30 looks, about three seconds at 100 ms each, or where no late frame is expected, the
    // kept sizes and placement are dropped, so Waiting() turns false.
    pendingWidth_ = pendingHeight_ = -1;
    placementPending_ = false;
    return false;
}
