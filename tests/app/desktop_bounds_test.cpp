// Stored window bounds limited to the screens that exist now.
#include <gtest/gtest.h>

#include <climits>

#include "app/desktop_bounds.h"

// Found by the test framework beside the type.
void PrintTo(const TWindowBounds& b, std::ostream* out) {
    *out << b.left << "," << b.top << " " << b.width << "x" << b.height;
}

namespace {

TEST(LimitToDesktop, KeepsUsableBoundsAndMovesOrShrinksTheRest) {
    const QList<QRect> one{{0, 0, 1280, 1024}};
    // Two screens side by side, the right one lower and smaller; the left one has a 30-pixel panel at the top.
    const QList<QRect> two{{0, 30, 1920, 1050}, {1920, 200, 1024, 768}};
    // Worked cases: on the 1280 × 1024 screen, a 400 × 300 window at 5000, 5000 is pulled back to
    // 880, 724, the last place it fits whole. One starting at -360 shows only 40 pixels and goes
    // to 0, while one at -8 stays. On the two screens, a window in the gap below the second goes
    // to 2000, 488 (200 + 768 − 480). One beyond a removed screen goes to 2304 (1920 + 1024 −
    // 640), and one spanning both shrinks to the 2944 × 1050 the screens cover.
    const struct {
        const char* name;
        QList<QRect> areas;
        TWindowBounds stored;
        TWindowBounds shown;
    } cases[] = {
        {"on the screen", one, {120, 80, 640, 480}, {120, 80, 640, 480}},
        {"slightly off the left edge", one, {-8, -0, 400, 300}, {-8, 0, 400, 300}},
        {"title bar grabbable at the right edge", one, {1180, 500, 400, 300}, {1180, 500, 400, 300}},
        {"largest integers", one, {0, 0, INT_MAX, INT_MAX}, {0, 0, 1280, 1024}},
        {"larger than the screen", one, {0, 0, 20000, 16384}, {0, 0, 1280, 1024}},
        {"far up and left", one, {-100000, -100000, 400, 300}, {0, 0, 400, 300}},
        {"far down and right", one, {5000, 5000, 400, 300}, {880, 724, 400, 300}},
        {"right edge beyond the integers", one, {INT_MAX - 10, INT_MIN, 500, 400}, {780, 0, 500, 400}},
        {"title bar below the bottom", one, {100, 1000, 400, 300}, {100, 724, 400, 300}},
        {"title bar above the top", one, {100, -20, 400, 300}, {100, 0, 400, 300}},
        {"only 40 pixels of the title bar on the screen", one, {-360, 100, 400, 300}, {0, 100, 400, 300}},
        {"under the panel", two, {100, 0, 400, 300}, {100, 30, 400, 300}},
        {"on the second screen", two, {2000, 300, 640, 480}, {2000, 300, 640, 480}},
        {"in the gap below the second screen", two, {2000, 1000, 640, 480}, {2000, 488, 640, 480}},
        {"screen removed since", two, {4000, 300, 640, 480}, {2304, 300, 640, 480}},
        {"spanning both screens", two, {0, 0, 5000, 5000}, {0, 30, 2944, 1050}},
    };
    // The case's name labels any failure, and PrintTo above shows both bounds.
    for (const auto& c : cases)
        EXPECT_EQ(LimitToDesktop(c.stored, c.areas), c.shown) << c.name;
}

TEST(LimitToDesktop, WithoutScreensChangesNothing) {
    // With no screen area to limit against, even bounds far off and INT_MAX wide come back
    // unchanged.
    const TWindowBounds stored{-100000, 5000, INT_MAX, 7};
    EXPECT_EQ(LimitToDesktop(stored, {}), stored);
}

}  // namespace
