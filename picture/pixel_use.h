#pragma once
// Whether anything shows full-size pixels. Boxes that fit their window (the
// picture windows, the slide show) keep full-size pixels in the shared cache;
// a few seconds after the last of them is hidden, the cache lets go of all it
// holds and the memory goes back to the system. A window shown again at once
// still finds its pixels. Interface thread only.

class TPixelUse {
public:
    // A box that shows full-size pixels was shown or hidden (or freed while shown).
    static void Shown();
    static void Hidden();
    // Boxes shown now.
    static int Count();

    // How long the pixels stay after the last box is hidden.
    static constexpr int kIdleMilliseconds = 3000;
};
