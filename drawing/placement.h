#pragma once
// Where a picture box draws its picture: the fitting rule.

#include <QRect>
#include <QSize>

struct TPlacementFlags {
    bool center = false;        // move the rectangle to the middle of the box
    bool proportional = false;  // keep proportions; reduce a picture larger than the box
    bool stretch = false;       // scale to the box even when the picture is smaller
};

// The rectangle, in box coordinates, into which a w x h picture (0 x 0 when
// empty) is drawn in a box of cw x ch. May extend beyond the box (drawing clips
// it) and may have no area. Proportional scaling rounds as x87 extended
// precision does, on every target, and truncates, so the result is sometimes
// one pixel short of exact proportion; stored layouts and the look of every
// window depend on that.
QRect PlacementRect(int w, int h, int cw, int ch, TPlacementFlags flags);

// A side of logical pixels on a screen of device pixel ratio ratio, in device
// pixels, rounded as Qt sizes a widget's backing pixels (half away from zero).
// At ratio 1 it is the side itself.
int DeviceSide(int side, qreal ratio);
QSize DeviceSize(QSize size, qreal ratio);

// The placement on device pixels: the same rule with the picture counted at its
// size times ratio in the box's device size. A picture that fits unscaled
// keeps its logical size; a scaled one takes the largest device size that
// fits, which may differ by a device pixel from the logical placement times
// ratio (the truncation falls on finer pixels). In device pixels of the box.
QRect DevicePlacementRect(int w, int h, QSize box, TPlacementFlags flags, qreal ratio);
