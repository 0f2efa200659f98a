#pragma once
// The fitting rule carried out in the x87 80-bit long double, as the viewer
// first computed it on x86. Only meaningful where long double has a 64-bit
// significand; tests that compare against it skip elsewhere.

#include <QRect>
#include <cstdint>
#include <limits>
#include <random>

#include "drawing/placement.h"

namespace x87 {

inline bool Available() { return std::numeric_limits<long double>::digits == 64; }

inline double Ratio(int w, int h) {
    return static_cast<double>(static_cast<long double>(w) / static_cast<long double>(h));
}

// Truncated toward zero; callers keep the result within 64 bits.
inline std::int64_t TruncQuotient(int side, double a) {
    return static_cast<std::int64_t>(static_cast<long double>(side) / static_cast<long double>(a));
}

inline std::int64_t TruncProduct(int side, double a) {
    return static_cast<std::int64_t>(static_cast<long double>(side) * static_cast<long double>(a));
}

// The whole rule, for box sides of 0 and more.
inline QRect Placement(int w, int h, int cw, int ch, TPlacementFlags flags) {
    int width = w;
    int height = h;
    const bool scale = flags.stretch || (flags.proportional && (w > cw || h > ch));
    if (scale && flags.proportional && w > 0 && h > 0) {
        const double a = Ratio(w, h);
        if (w > h) {
            width = cw;
            height = static_cast<int>(TruncQuotient(cw, a));
            if (height > ch) {
                width = static_cast<int>(TruncProduct(ch, a));
                height = ch;
            }
        } else {
            width = static_cast<int>(TruncProduct(ch, a));
            height = ch;
            if (width > cw) {
                width = cw;
                height = static_cast<int>(TruncQuotient(cw, a));
            }
        }
    } else if (scale) {
        width = cw;
        height = ch;
    }
    QRect rect(0, 0, width, height);
    if (flags.center)
        rect.translate(static_cast<int>((std::int64_t{cw} - width) / 2), static_cast<int>((std::int64_t{ch} - height) / 2));
    return rect;
}

// Picture and box sides as they come: small and large, near the int limit,
// and near common proportions, where truncation is closest to a whole pixel.
class SideSource {
public:
    explicit SideSource(std::uint64_t seed) : rng_(seed) {}

    int Side() {
        switch (Pick(4)) {
        case 0:
            return Uniform(1, 5000);
        case 1:
            return Uniform(1, 1 << Uniform(1, 31 - 1));
        case 2:
            return std::numeric_limits<int>::max() - Uniform(0, 1000);
        default:
            return Uniform(1, 70000);
        }
    }

    // A picture w x h, sometimes a near copy of a common proportion.
    void Picture(int& w, int& h) {
        static constexpr int kProportions[][2] = {{4, 3}, {3, 2}, {16, 9}, {1, 3}, {2, 3}, {5, 4}, {10, 3}, {1, 1}};
        w = Side();
        h = Side();
        if (Pick(3) == 0) {
            const auto& p = kProportions[Pick(8)];
            const int unit = Uniform(1, 20000);
            w = p[0] * unit + Uniform(-1, 1);
            h = p[1] * unit + Uniform(-1, 1);
            if (w < 1) w = 1;
            if (h < 1) h = 1;
        }
    }

    TPlacementFlags Flags() {
        const int bits = Pick(8);
        return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
    }

    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    int Pick(int count) { return Uniform(0, count - 1); }

private:
    std::mt19937_64 rng_;
};

}  // namespace x87
