#include "picture/pixel_use.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include "picture/pixel_cache.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

int shown = 0;
QPointer<QTimer> idleTimer;

void LetGo() {
    if (shown > 0)
        return;
    TPixelCache::Instance().LetGoOfAll();
#if defined(__GLIBC__)
    // The allocator keeps freed memory for the next allocation; nothing big
    // comes soon, so it goes back to the system now.
    ::malloc_trim(0);
#endif
}

QTimer& IdleTimer() {
    if (!idleTimer) {
        idleTimer = new QTimer(QCoreApplication::instance());
        idleTimer->setSingleShot(true);
        idleTimer->setInterval(TPixelUse::kIdleMilliseconds);
        QObject::connect(idleTimer, &QTimer::timeout, LetGo);
    }
    return *idleTimer;
}

}  // namespace

void TPixelUse::Shown() {
    ++shown;
    if (idleTimer)
        idleTimer->stop();
}

void TPixelUse::Hidden() {
    // Boxes freed after the application object is gone need no timer.
    if (shown > 0 && --shown == 0 && QCoreApplication::instance())
        IdleTimer().start();
}

int TPixelUse::Count() {
    return shown;
}
