#include "engine/pixel_use.h"

#include "engine/pixel_cache.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

TPixelUse::TPixelUse(TPixelCache& cache, std::chrono::milliseconds idle) : cache_(cache) {
    idleTimer_.setSingleShot(true);
    idleTimer_.setInterval(idle);
    QObject::connect(&idleTimer_, &QTimer::timeout, [this] { LetGo(); });
}

void TPixelUse::Shown() {
    ++shown_;
    idleTimer_.stop();
}

void TPixelUse::Hidden() {
    if (shown_ > 0 && --shown_ == 0)
        idleTimer_.start();
}

void TPixelUse::LetGo() {
    if (shown_ > 0)
        return;
    cache_.LetGoOfAll();
#if defined(__GLIBC__)
    // The allocator keeps freed memory for the next allocation; nothing big
    // comes soon, so it goes back to the system now.
    ::malloc_trim(0);
#endif
}
