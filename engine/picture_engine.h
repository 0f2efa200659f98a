#pragma once
// The decoding engine: the program's one of each of the parts that decode
// pictures and keep their pixels, made by the program at start-up and handed
// to whatever shows pictures (the strip, the picture windows, the slide show,
// the render tool). Tests make their own.
//
// Shares: the allowance, the colour transforms and both caches are safe from any thread; the
// scheduler and the pixel use are the interface thread's. The engine is made
// and destroyed on the interface thread, after and before the application
// object, and outlives every box that uses it.

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "colour/colour_transforms.h"
#include "engine/decode_scheduler.h"
#include "engine/pixel_cache.h"
#include "engine/pixel_use.h"
#include "picture/decode_memory.h"
#include "thumbnails/thumbnail_cache.h"

class TPictureEngine {
public:
    struct TSettings {
        int workers = 1;                      // decoding threads
        std::size_t pixelBudget = 0;          // for the full-size pixels
        QByteArray thumbnailFolder;           // empty: no kept thumbnails on disk
        std::uint64_t thumbnailDiskLimit = 0;
        // One worker a core, the budgets and the folder the environment sets.
        static TSettings FromEnvironment();
    };

    explicit TPictureEngine(const TSettings& settings = TSettings::FromEnvironment());
    // Stops the workers and waits for them before the caches go.
    ~TPictureEngine();
    TPictureEngine(const TPictureEngine&) = delete;
    TPictureEngine& operator=(const TPictureEngine&) = delete;

    TDecodeMemory& Allowance() { return allowance_; }
    TPixelCache& Pixels() { return *pixels_; }
    TThumbnailCache& Thumbnails() { return thumbnails_; }
    TDecodeScheduler& Scheduler() { return *scheduler_; }
    TPixelUse& PixelUse() { return pixelUse_; }
    TColourTransforms& Colours() { return colours_; }
    // The screen's own colour profile (its ICC bytes; empty: none, sRGB):
    // pictures are converted to it from now on, and full-size pixels kept for
    // the old one go. An absurd profile counts as none. True when the colours
    // shown change: every box then draws again.
    bool SetScreenProfile(const QByteArray& bytes);
    // What a decoding on this engine draws on.
    TDecodeContext Context() { return {pixels_, &allowance_, &colours_}; }

private:
    // Made in this order, ended in the reverse one (see the destructor).
    TColourTransforms colours_;
    TDecodeMemory allowance_;
    std::shared_ptr<TPixelCache> pixels_;
    TThumbnailCache thumbnails_;
    TPixelUse pixelUse_;
    std::unique_ptr<TDecodeScheduler> scheduler_;
};
