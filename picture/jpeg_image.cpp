/*
 * Keeps a loaded JPEG's shared data and the graphic built on it. LoadFromStream reads only the
 * header into a fresh TJPEGData; the pixels are decoded later, through JPEGFullPixels, when
 * PixelsForDrawing is first called. TJPEGData guards its outcome, held pixels and store link with
 * one mutex, so any thread may read them. Until drawn, the image reports the header's upright
 * size; afterwards it reports the recorded outcome's.
 */
#include "picture/jpeg_image.h"

#include <QIODevice>
#include <atomic>

#include "picture/exif_orientation.h"
#include "picture/jpeg_colour.h"
#include "picture/jpeg_pixels.h"
#include "errors/exceptions.h"

namespace {

std::atomic<bool> shownAsStored{false};

// Each TJPEGData gets the next id from 1 up. CacheKey doubles it, so id 3 gives key 6 for 24-bit
// and 7 for 8-bit.
std::uint64_t NextDataId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

}  // namespace

TJPEGData::TJPEGData() : id(NextDataId()) {}

// When the store is already gone, lock yields null and nothing is forgotten.
TJPEGData::~TJPEGData() {
    if (const std::shared_ptr<TPixelStore> store = store_.lock()) {
        store->Forget(CacheKey(TJPEGPixelFormat::jf24Bit));
        store->Forget(CacheKey(TJPEGPixelFormat::jf8Bit));
    }
}

void TJPEGData::KeptIn(const std::shared_ptr<TPixelStore>& store) const {
    std::lock_guard lock(mutex_);
    store_ = store;
}

TBitmapImagePtr TJPEGData::HeldPixels(TJPEGPixelFormat format) const {
    std::lock_guard lock(mutex_);
    // The low bit of CacheKey picks slot 0 for 24-bit and 1 for 8-bit. The weak pointer lets
    // unheld pixels go.
    return held_[CacheKey(format) & 1].lock();
}

void TJPEGData::SetHeldPixels(TJPEGPixelFormat format, const TBitmapImagePtr& pixels) const {
    std::lock_guard lock(mutex_);
    held_[CacheKey(format) & 1] = pixels;
}

TJPEGOutcome TJPEGData::Outcome(TJPEGPixelFormat format) const {
    std::lock_guard lock(mutex_);
    // An outcome recorded for the other format reads as unknown, giving size 0.
    return outcome_.known && outcome_.format == format ? outcome_ : TJPEGOutcome{};
}

void TJPEGData::SetOutcome(const TJPEGOutcome& outcome) const {
    std::lock_guard lock(mutex_);
    outcome_ = outcome;
}

QByteArray TJPEGData::ColoursId(const TColourTransforms* transforms) const {
    return asStored ? QByteArray() : ShownColoursId(profile, transforms);
}

void SetJPEGShownAsStored(bool asStored) {
    shownAsStored = asStored;
}

bool JPEGShownAsStored() {
    return shownAsStored;
}

TJPEGImage::TJPEGImage() : data_(std::make_shared<const TJPEGData>()) {}

int TJPEGImage::Width() const {
    return drawn_ ? data_->Outcome(JPEGPixelFormat()).width : data_->width;
}

int TJPEGImage::Height() const {
    return drawn_ ? data_->Outcome(JPEGPixelFormat()).height : data_->height;
}

int TJPEGImage::BitsPerPixel() const {
    return drawn_ ? data_->Outcome(JPEGPixelFormat()).bitsPerPixel : 0;
}

void TJPEGImage::LoadFromStream(QIODevice& stream) {
    auto data = std::make_shared<TJPEGData>();
    data->source.Open(stream);
    // For an empty stream no header is read, and the size stays 0 x 0.
    if (data->source.Size() > 0) {
        const TJPEGSize size = ReadJPEGHeader(*data->source.NewInput());
        data->orientation = JPEGShownAsStored() ? kOrientationAsStored : size.orientation;
        data->asStored = JPEGShownAsStored();
        data->profile = data->asStored ? nullptr : ShownProfile(size);
        // A 4000 x 3000 frame with orientation 6 gives width 3000 and height 4000.
        const bool swapped = OrientationSwapsSides(data->orientation);
        data->width = swapped ? size.height : size.width;
        data->height = swapped ? size.width : size.height;
    }
    // A new data object is assigned because clones share the old one.
    data_ = std::move(data);
    drawn_ = false;
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const {
    auto copy = std::make_unique<TJPEGImage>();
    copy->data_ = data_;
    copy->drawn_ = drawn_;
    return copy;
}

TBitmapImagePtr TJPEGImage::PixelsForDrawing() {
    TBitmapImagePtr pixels = JPEGFullPixels(data_, JPEGPixelFormat());
    NoteDrawn();
    return pixels && !pixels->IsEmpty() ? pixels : nullptr;
}

void TJPEGImage::NoteDrawn() {
    // Only the first call raises; the pixels decoded before a failure remain drawable.
    if (drawn_)
        return;
    drawn_ = true;
    const TJPEGOutcome outcome = data_->Outcome(JPEGPixelFormat());
    // What was decoded before the failure stays and is drawn from now on.
    if (outcome.failed)
        throw EJPEG(outcome.error);
}
