#pragma once
// How a picture box paints without waiting for a JPEG decoding: the box keeps
// its picture rendered at its current placement, so that exposes and scrolls
// need no decoding; while the pixels are still being decoded it paints
// nothing (the holder's background shows) and asks to be repainted when they
// arrive. Bitmaps are painted straight from their pixels, as always. When the
// screen's colours change, every box renders again.

#include <QImage>
#include <QRect>
#include <QRegion>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/decode_scheduler.h"
#include "drawing/placement.h"

class QPainter;
class TPicture;
class TJPEGImage;
class TPictureEngine;

enum class TBoxUse {
    Fixed,    // a box of one size: its part is rendered straight from the decoder's rows
    Thumbnail,  // the same, and what it renders is kept across rebuilds and runs
    Fitting,  // a box that follows its window: the full-size pixels are kept in the cache for re-fitting
};

class TBoxRender {
public:
    // repaint: asks the box for a paint, when pixels have arrived. The engine
    // decodes and keeps the box's pixels, and outlives it.
    TBoxRender(TPictureEngine& engine, std::function<void()> repaint);
    // The pending request's callback refers to this object: it stays where it is made.
    TBoxRender(const TBoxRender&) = delete;
    TBoxRender& operator=(const TBoxRender&) = delete;

    // Paints like PaintPictureBox, on the device pixels of the painter's device
    // (boxSize and area are logical). A JPEG picture's first drawing raises its
    // decoding error here once its decoding has run, before anything is drawn.
    void Paint(QPainter& painter, TPicture& picture, QSize boxSize, TPlacementFlags flags, const QRegion& area,
               TBoxUse use, TDecodeUrgency urgency);
    // Paints a box of one size as Paint does, waiting here for the decoding
    // it needs: for a program without an event loop of its own (the render
    // tool), which thereby paints exactly as the viewer's boxes do.
    void PaintNow(QPainter& painter, TPicture& picture, QSize boxSize, TPlacementFlags flags, const QRegion& area);
    // Has the full-size pixels of picture decoded ahead, unless they are kept
    // already, too big for the cache or not a JPEG's; dropping the ticket
    // cancels it. For a picture about to be shown in a fitting box.
    static TDecodeTicketPtr Prefetch(TPictureEngine& engine, const TPicture& picture);
    // Asks for what Paint would need in a thumbnail box, before the box is
    // painted, unless it has it, waits for it or finds it kept in memory:
    // for a box about to be scrolled into view, so that its pixels are there
    // when it is. A decoding error is still raised at the first paint.
    void Ask(const TPicture& picture, QSize boxSize, TPlacementFlags flags, qreal devicePixelRatio,
             TDecodeUrgency urgency);
    // The picture changed: forgets the rendered pixels and any pending work.
    void Reset();
    // Drops the decoding under way for this box, if any.
    void Cancel() { ticket_.reset(); }
    // The box's urgency changed (its window became active or inactive): a
    // decoding still queued for it is re-ranked.
    void SetUrgency(TDecodeUrgency urgency);
    // The same for a change of the window's state: a decoding asked for ahead
    // of the view stays behind those of the boxes in view.
    void SetWindowUrgency(TDecodeUrgency urgency) {
        if (requestedUrgency_ != TDecodeUrgency::Ahead)
            SetUrgency(urgency);
    }
    // A decoding for this box is under way.
    bool Waiting() const { return ticket_ != nullptr; }
    TPictureEngine& Engine() const { return engine_; }

private:
    bool Obtain(TJPEGImage& jpeg, const QRect& placement, const QRect& visible, qreal ratio, TBoxUse use,
                TDecodeUrgency urgency, const std::optional<TThumbnailShape>& thumbnail);
    bool TakeArrival(const QRect& placement, const QRect& part, std::uint64_t colours);
    void Request(const TJPEGImage& jpeg, const QRect& placement, const QRect& part, TBoxUse use,
                 TDecodeUrgency urgency, const std::optional<TThumbnailShape>& thumbnail);

    TPictureEngine& engine_;
    std::function<void()> repaint_;
    QImage rendered_;        // the visible part of the placement
    QRect renderedPlacement_;
    QRect renderedVisible_;
    qreal renderedRatio_ = 1;  // device pixels per logical pixel of the box it was rendered for
    std::uint64_t renderedColours_ = 0;  // the engine's colour target (its generation) it was rendered for
    bool hasRendered_ = false;
    TDecodeTicketPtr ticket_;
    QRect requestedPlacement_;
    QRect requestedVisible_;
    TDecodeUrgency requestedUrgency_ = TDecodeUrgency::Visible;
    std::uint64_t requestedColours_ = 0;
    std::optional<TDecodeResult> arrived_;
    bool refused_ = false;  // the memory for the part rendered last was refused
};
