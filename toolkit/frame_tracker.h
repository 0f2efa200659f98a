#pragma once
// What a window still owes the frame the window system puts around it. Outer
// sizes and the first placement are known before the frame is: they are kept
// here and applied again once the frame has been reported, so a window never
// comes out larger than asked and is centred on its real outer size.

#include <QSize>

#include <optional>

class FrameTracker {
public:
    // A shown window starts counting its looks for a late frame afresh.
    void Shown() { frameChecks_ = 0; }

    // An outer width or height the program set. Kept only while the frame is unknown.
    void SetWidth(int width, bool frameKnown) { pendingWidth_ = frameKnown ? -1 : width; }
    void SetHeight(int height, bool frameKnown) { pendingHeight_ = frameKnown ? -1 : height; }

    // The client size that gives the kept outer size, given the frame's extra
    // width and height; nothing when no size is kept. Forgets the kept size.
    std::optional<QSize> TakeClientSize(QSize client, QSize frameExtra);

    // The outer size the window will have: a kept size wins over the current one.
    QSize OuterSize(QSize current) const;

    // Placed before the frame was known: to be placed again once it is.
    void SetPlacementPending(bool pending) { placementPending_ = pending; }
    bool PlacementPending() const { return placementPending_; }

    // Anything still waiting for the frame.
    bool Waiting() const { return placementPending_ || pendingWidth_ >= 0 || pendingHeight_ >= 0; }

    // Painted without a frame. Where the window manager may frame a window
    // only after its first painting, the frame is looked for a while longer:
    // true means look again after kFrameCheckMs. Otherwise the window has no
    // frame and what was set stands: nothing waits any more.
    bool LookAgain(bool frameMayComeLate);

    static constexpr int kFrameChecks = 30;
    static constexpr int kFrameCheckMs = 100;

private:
    int frameChecks_ = 0;
    int pendingWidth_ = -1;
    int pendingHeight_ = -1;
    bool placementPending_ = false;
};
