/*
 * Keeps the strip's boxes in order: Append fills imgThumb slot by slot, Thumb reads them with
 * bounds checks, and FreeAll deletes them and resets the count.
 */
#include "browser/thumb_strip.h"

#include "toolkit/image.h"

TImage* TThumbStrip::Thumb(int i) const {
    return i >= 0 && i < intThumbCount && i < MaxThumbs ? imgThumb[static_cast<std::size_t>(i)] : nullptr;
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
    }
    intThumbCount = 0;
}

void TThumbStrip::ViewChanged(const QRect& visible) const {
    for (std::int32_t i = 0; i < intThumbCount && i < MaxThumbs; ++i) {
        TImage* box = imgThumb[static_cast<std::size_t>(i)];
        // Only boxes wholly outside the visible rectangle drop their pending decoding; a partly
        // visible box keeps it.
        if (box && !box->geometry().intersects(visible))
            box->DropPendingDecoding();
    }
}
