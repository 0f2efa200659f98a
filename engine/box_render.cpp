/*
 * Keeps one picture box's JPEG rendered as a ready image of its visible part, so that repaints
 * only copy pixels. Paint works out the placement in device pixels and redraws from rendered_ when
 * placement, visible part, ratio and colour generation all still match. Otherwise Obtain takes the
 * part from a matching arrival, from the pixel cache's full-size pixels or from a kept thumbnail,
 * or else asks the scheduler and paints nothing. The scheduler's callback stores the result in
 * arrived_, clears ticket_ and calls repaint_, so the next paint takes it. Bitmaps bypass all of
 * this and paint straight from their pixels.
 */
#include "engine/box_render.h"

#include <QCoreApplication>
#include <QPaintDevice>
#include <QPainter>
#include <chrono>
#include <thread>
#include <utility>

#include "engine/box_paint.h"
#include "errors/exceptions.h"
#include "picture/jpeg_colour.h"
#include "picture/jpeg_decoder.h"
#include "picture/jpeg_image.h"
#include "engine/picture_engine.h"
#include "engine/thumbnail_render.h"
#include "picture/picture.h"
#include "drawing/stretch_draw.h"

TBoxRender::TBoxRender(TPictureEngine& engine, std::function<void()> repaint)
    : engine_(engine), repaint_(std::move(repaint)) {}

// Dropping ticket_ here cancels the pending decoding, and clearing arrived_ keeps a late result
// for the old picture from being shown.
void TBoxRender::Reset() {
    rendered_ = QImage();
    refused_ = false;
    hasRendered_ = false;
    ticket_.reset();
    arrived_.reset();
}

namespace {

// Where the picture sits in a box, what of it the box shows, and that part
// within the scaled picture.
struct TBoxPart {
    QRect placement;
    QRect visible;  // in the box
    QRect part;     // in the scaled picture
};

// All in device pixels of the box at ratio (logical ones at ratio 1).
TBoxPart PartInBox(const TPicture& picture, QSize boxSize, TPlacementFlags flags, qreal ratio) {
    const QRect placement = DevicePlacementRect(picture.Width(), picture.Height(), boxSize, flags, ratio);
    const QRect visible = placement.intersected(QRect(QPoint(0, 0), DeviceSize(boxSize, ratio)));
    // Example: placement (-50, 10, 400x300) in a 300x300 box gives visible (0, 10, 300x290) and
    // part (50, 0, 300x290).
    return {placement, visible, visible.translated(-placement.topLeft())};
}

TThumbnailShape ThumbnailShapeOf(QSize boxSize, const TBoxPart& box, qreal devicePixelRatio, const TJPEGData& data,
                                 const TColourTransforms& colours) {
    return {boxSize, box.placement.size(), box.part, devicePixelRatio, JPEGPixelFormat(),
            data.ColoursId(&colours)};
}

std::uint64_t FullBytes(const TJPEGImage& jpeg) {
    // Bytes of the decoded picture as 24-bit rows; a negative height counts as zero.
    return std::uint64_t{TBitmapImage::RowSize(jpeg.Width(), 24)} * static_cast<std::uint64_t>(std::max(jpeg.Height(), 0));
}

}  // namespace

TDecodeTicketPtr TBoxRender::Prefetch(TPictureEngine& engine, const TPicture& picture) {
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(picture.Graphic());
    if (!jpeg)
        return nullptr;
    TPixelCache& cache = engine.Pixels();
    // Nothing is fetched when the cache could not keep the result or already holds it; a null
    // ticket means nothing is under way.
    if (!cache.Keeps(FullBytes(*jpeg)) || cache.Find(jpeg->Data()->CacheKey(JPEGPixelFormat())))
        return nullptr;
    TDecodeJob job;
    job.data = jpeg->Data();
    job.format = JPEGPixelFormat();
    job.full = true;
    job.urgency = TDecodeUrgency::Prefetch;
    job.colours = engine.Colours().Generation();
    // No callback: the result only fills the cache, and the caller cancels it by dropping the
    // returned ticket.
    return engine.Scheduler().Request(std::move(job), {});
}

void TBoxRender::Ask(const TPicture& picture, QSize boxSize, TPlacementFlags flags, qreal devicePixelRatio,
                     TDecodeUrgency urgency) {
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(picture.Graphic());
    const std::uint64_t colours = engine_.Colours().Generation();
    // Skipped when the box already has pixels, or an unconsumed arrival, for the current colour
    // generation.
    if (!jpeg || (hasRendered_ && renderedColours_ == colours) || (arrived_ && requestedColours_ == colours))
        return;
    const TBoxPart box = PartInBox(picture, boxSize, flags, devicePixelRatio);
    if (box.visible.isEmpty())
        return;
    const TThumbnailShape thumbnail = ThumbnailShapeOf(boxSize, box, devicePixelRatio, *jpeg->Data(), engine_.Colours());
    // Only without a pending request: with one, Request either re-ranks it or replaces it for the
    // new placement.
    if (!ticket_ && KeptThumbnail(*jpeg->Data(), thumbnail, engine_.Thumbnails()))
        return;  // the paint finds it at once
    Request(*jpeg, box.placement, box.part, TBoxUse::Thumbnail, urgency, thumbnail);
}

void TBoxRender::Paint(QPainter& painter, TPicture& picture, QSize boxSize, TPlacementFlags flags,
                       const QRegion& area, TBoxUse use, TDecodeUrgency urgency) {
    auto* jpeg = dynamic_cast<TJPEGImage*>(picture.Graphic());
    if (!jpeg) {
        if (const TPixelConversionPtr conversion = UntaggedConversion(engine_.Colours()))
            PaintPictureBoxOnDevice(painter, picture, boxSize, flags, area, DeviceRatio(painter), conversion.get());
        else
            PaintPictureBox(painter, picture, boxSize, flags, area);
        return;
    }
    // A box on a screen of another ratio (moved there, or the screen's scale
    // changed) is rendered again at that screen's device pixels.
    const qreal ratio = DeviceRatio(painter);
    const TBoxPart box = PartInBox(picture, boxSize, flags, ratio);
    // Any change of placement, visible part, ratio or screen colours makes the rendered pixels
    // stale.
    const bool current = hasRendered_ && renderedPlacement_ == box.placement && renderedVisible_ == box.visible &&
                         renderedRatio_ == ratio && renderedColours_ == engine_.Colours().Generation();
    std::optional<TThumbnailShape> thumbnail;
    if (use == TBoxUse::Thumbnail)
        thumbnail = ThumbnailShapeOf(boxSize, box, ratio, *jpeg->Data(), engine_.Colours());
    // While nothing usable is there, nothing is drawn and the holder's background shows.
    if (!current && !Obtain(*jpeg, box.placement, box.visible, ratio, use, urgency, thumbnail))
        return;
    if (!rendered_.isNull())
        DrawWithinArea(painter, area, rendered_, box.visible, ratio);
}

void TBoxRender::PaintNow(QPainter& painter, TPicture& picture, QSize boxSize, TPlacementFlags flags,
                          const QRegion& area) {
    // A call that finds the pixels cached or rendered draws at once and does not wait.
    Paint(painter, picture, boxSize, flags, area, TBoxUse::Fixed, TDecodeUrgency::ActiveWindow);
    if (!Waiting())
        return;
    TDecodeScheduler& scheduler = engine_.Scheduler();
    // Delivers the scheduler's posted arrivals on this thread until the callback clears ticket_,
    // sleeping briefly between tries.
    while (Waiting()) {
        QCoreApplication::sendPostedEvents(&scheduler);
        if (Waiting())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The second paint takes the arrival stored by the callback.
    Paint(painter, picture, boxSize, flags, area, TBoxUse::Fixed, TDecodeUrgency::ActiveWindow);
}

// Renders the visible part from what has arrived or what the cache holds, or
// asks for it; false while it is not there yet.
bool TBoxRender::Obtain(TJPEGImage& jpeg, const QRect& placement, const QRect& visible, qreal ratio, TBoxUse use,
                        TDecodeUrgency urgency, const std::optional<TThumbnailShape>& thumbnail) {
    // Once drawn, a picture with nothing to show needs no decoding.
    if (visible.isEmpty() && jpeg.IsDecoded()) {
        // Returning false with no pixels makes Paint draw nothing.
        rendered_ = QImage();
        return false;
    }
    const QRect part = visible.translated(-placement.topLeft());  // within the scaled picture
    const std::uint64_t colours = engine_.Colours().Generation();
    if (!TakeArrival(placement, part, colours)) {
        const TBitmapImagePtr kept =
            engine_.Pixels().Find(jpeg.Data()->CacheKey(JPEGPixelFormat()));
        std::optional<QImage> keptThumbnail;
        if (!kept && thumbnail)
            keptThumbnail = KeptThumbnail(*jpeg.Data(), *thumbnail, engine_.Thumbnails());
        if (!kept && !keptThumbnail) {
            Request(jpeg, placement, part, use, urgency, thumbnail);
            return false;
        }
        rendered_ = kept ? StretchPart(*kept, placement.size(), part) : *keptThumbnail;
    }
    hasRendered_ = true;
    renderedPlacement_ = placement;
    renderedVisible_ = visible;
    renderedRatio_ = ratio;
    renderedColours_ = colours;
    // The bookkeeping is recorded first, so a later paint counts this render as current even after
    // an exception here.
    jpeg.NoteDrawn();  // may raise the decoding error: nothing is drawn in this paint
    // The flag is cleared as it is read, so a refused allocation is raised only once.
    if (std::exchange(refused_, false))
        throw EJPEG(JPEGOutOfMemoryMessage());  // this box's own failure, once
    return true;
}

bool TBoxRender::TakeArrival(const QRect& placement, const QRect& part, std::uint64_t colours) {
    if (!arrived_)
        return false;
    const TDecodeResult result = std::move(*arrived_);
    // The arrival is used up even when it does not match, so a stale result falls through to the
    // cache or a new request.
    arrived_.reset();
    if (result.size != placement.size() || result.area != part || requestedColours_ != colours)
        return false;  // made for another placement, or for the screen's old colours
    rendered_ = result.part;
    refused_ = result.refused;
    return true;
}

void TBoxRender::Request(const TJPEGImage& jpeg, const QRect& placement, const QRect& part, TBoxUse use,
                         TDecodeUrgency urgency, const std::optional<TThumbnailShape>& thumbnail) {
    const std::uint64_t colours = engine_.Colours().Generation();
    // Same placement, part and colours: the request under way serves, so only its urgency may
    // change.
    if (ticket_ && requestedPlacement_ == placement && requestedVisible_ == part && requestedColours_ == colours) {
        SetUrgency(urgency);
        return;  // already under way
    }
    TDecodeJob job;
    job.data = jpeg.Data();
    job.format = JPEGPixelFormat();
    // Full-size pixels are decoded only for a fitting box and only when the cache would keep them;
    // otherwise just the needed part is rendered.
    job.full = use == TBoxUse::Fitting && engine_.Pixels().Keeps(FullBytes(jpeg));
    job.size = placement.size();
    job.area = part;
    job.urgency = urgency;
    job.thumbnail = thumbnail;
    job.colours = colours;
    requestedPlacement_ = placement;
    requestedVisible_ = part;
    requestedUrgency_ = urgency;
    requestedColours_ = colours;
    // Replacing ticket_ drops any earlier request's ticket.
    ticket_ = engine_.Scheduler().Request(std::move(job), [this](const TDecodeResult& result) {
        // Deliver holds its own reference to the ticket while this runs, so clearing ticket_ here
        // does not destroy it mid-call.
        ticket_.reset();
        arrived_ = result;
        repaint_();
    });
}

void TBoxRender::SetUrgency(TDecodeUrgency urgency) {
    // Without a pending request, or at the same urgency, the scheduler is not touched.
    if (!ticket_ || requestedUrgency_ == urgency)
        return;
    requestedUrgency_ = urgency;
    engine_.Scheduler().Rerank(ticket_, urgency);
}
