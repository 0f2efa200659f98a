#pragma once
// Whether anything shows full-size pixels. Boxes that fit their window (the
// picture windows, the slide show) keep full-size pixels in the shared cache;
// a few seconds after the last of them is hidden, the cache lets go of all it
// holds and the memory goes back to the system. A window shown again at once
// still finds its pixels. Interface thread only.

#include <QTimer>
#include <chrono>

class TPixelCache;

class TPixelUse {
public:
    // idle: how long the pixels stay after the last box is hidden.
    explicit TPixelUse(TPixelCache& cache, std::chrono::milliseconds idle = std::chrono::milliseconds(kIdleMilliseconds));
    TPixelUse(const TPixelUse&) = delete;
    TPixelUse& operator=(const TPixelUse&) = delete;

    // A box that shows full-size pixels was shown or hidden (or freed while shown).
    void Shown();
    void Hidden();
    // Boxes shown now.
    int Count() const { return shown_; }
    // Whether the pixels are to be let go when the idle time has passed.
    bool WaitingToLetGo() const { return idleTimer_.isActive(); }
    std::chrono::milliseconds IdleTime() const { return idleTimer_.intervalAsDuration(); }
    // Another idle time (a running wait starts again with it).
    void SetIdleTime(std::chrono::milliseconds idle) { idleTimer_.setInterval(idle); }

    static constexpr int kIdleMilliseconds = 3000;

private:
    void LetGo();

    TPixelCache& cache_;
    int shown_ = 0;
    QTimer idleTimer_;
};
