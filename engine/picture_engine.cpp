#include "engine/picture_engine.h"

#include <QThread>
#include <algorithm>

#include "drawing/bitmap_data.h"

TPictureEngine::TSettings TPictureEngine::TSettings::FromEnvironment() {
    TSettings settings;
    settings.workers = std::max(1, QThread::idealThreadCount());
    settings.pixelBudget = TPixelCache::DefaultBudget();
    settings.thumbnailFolder = TThumbnailCache::DefaultFolder();
    settings.thumbnailDiskLimit = TThumbnailCache::DefaultDiskLimit();
    return settings;
}

// As much as one decode may take on its own, for all of them together.
TPictureEngine::TPictureEngine(const TSettings& settings)
    : allowance_(kMaxBitmapBytes),
      pixels_(std::make_shared<TPixelCache>(settings.pixelBudget)),
      thumbnails_(settings.thumbnailFolder, settings.thumbnailDiskLimit),
      pixelUse_(*pixels_),
      scheduler_(std::make_unique<TDecodeScheduler>(settings.workers, Context(), thumbnails_)) {}

bool TPictureEngine::SetScreenProfile(const QByteArray& bytes) {
    const TColourProfilePtr profile = bytes.isEmpty() ? nullptr : TColourProfile::FromBytes(bytes);
    if (!colours_.SetTarget(profile))
        return false;
    // After the target: a decoding that kept pixels in between sees the change
    // and forgets them itself.
    pixels_->LetGoOfAll();
    return true;
}

TPictureEngine::~TPictureEngine() {
    // 1. The workers: the decodings under way stop and nothing more is
    //    delivered, so that no thread touches the caches below from now on.
    scheduler_->Stop();
    scheduler_.reset();
    // 2. Then the members in reverse order: the idle timer, the kept
    //    thumbnails, the pixel cache (pictures still alive find it gone and
    //    free their own memory), the allowance, the colour transforms
    //    (pixels still alive keep those they are drawn through).
}
