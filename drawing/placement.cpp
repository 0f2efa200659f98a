/*
 * Finds where a picture lands in a box: PlacedSize picks the size (unscaled, the whole box, or a
 * proportional fit) and PlacementRect puts it at the origin or centres it. The device variants
 * first scale the picture and the box by the device pixel ratio, and extended-precision results
 * are clamped into int.
 */
#include "drawing/placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "drawing/extended_rounding.h"

namespace {

int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// The aspect ratio is formed in extended precision but kept as a double.
double AspectRatio(int w, int h) { return ExtendedRatio(w, h); }

int TruncQuotient(int side, double a) { return ClampToInt(TruncExtendedQuotient(side, a)); }

int TruncProduct(int side, double a) { return ClampToInt(TruncExtendedProduct(side, a)); }

struct Size {
    int width;
    int height;
};

// A wider picture takes the box's width and derives its height; otherwise it takes the box's
// height and derives its width. If the derived side overflows the box, the other side is taken
// instead.
Size FitProportionally(int w, int h, int cw, int ch) {
    const double a = AspectRatio(w, h);
    if (w > h) {
        Size size{cw, TruncQuotient(cw, a)};
        if (size.height > ch)
            size = {TruncProduct(ch, a), ch};
        return size;
    }
    Size size{TruncProduct(ch, a), ch};
    if (size.width > cw)
        size = {cw, TruncQuotient(cw, a)};
    return size;
}

Size PlacedSize(int w, int h, int cw, int ch, TPlacementFlags flags) {
    // Without stretch, a picture that fits stays as it is: 100x50 with only proportional set, in a
    // 200x200 box, stays 100x50.
    const bool scale = flags.stretch || (flags.proportional && (w > cw || h > ch));
    if (!scale)
        return {w, h};
    // A side of zero or less gives no ratio, so such a picture fills the box.
    if (flags.proportional && w > 0 && h > 0)
        return FitProportionally(w, h, cw, ch);
    return {cw, ch};
}

// Half the spare room, truncated toward zero (a spare of -101 moves by -50).
int CentreOffset(int boxSide, int placedSide) {
    // Subtracted in 64 bits because the difference of two ints can overflow int.
    const std::int64_t spare = std::int64_t{boxSide} - placedSide;
    return static_cast<int>(spare / 2);
}

}  // namespace

QRect PlacementRect(int w, int h, int cw, int ch, TPlacementFlags flags) {
    const Size size = PlacedSize(w, h, cw, ch, flags);
    QRect rect(0, 0, size.width, size.height);
    if (flags.center)
        rect.translate(CentreOffset(cw, size.width), CentreOffset(ch, size.height));
    return rect;
}

int DeviceSide(int side, qreal ratio) {
    if (ratio == 1)
        return side;
    const double scaled = std::round(double(side) * ratio);  // half away from zero, as qRound
    // NaN compares unequal to itself, so a NaN result gives 0.
    if (!(scaled == scaled))
        return 0;
    return static_cast<int>(std::clamp(scaled, double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

QSize DeviceSize(QSize size, qreal ratio) {
    return {DeviceSide(size.width(), ratio), DeviceSide(size.height(), ratio)};
}

QRect DevicePlacementRect(int w, int h, QSize box, TPlacementFlags flags, qreal ratio) {
    const QSize device = DeviceSize(box, ratio);
    return PlacementRect(DeviceSide(w, ratio), DeviceSide(h, ratio), device.width(), device.height(), flags);
}
