#pragma once
// How a picture box paints: its picture placed by the fitting rule, only the
// pixels being repainted, clipped to the box, nothing else.

#include <QRegion>
#include <QSize>

#include "drawing/placement.h"

class QImage;
class QPainter;
class TPicture;
class TPixelConversion;

// Paints picture in a box of boxSize whose top left is the painter's origin,
// touching only the pixels of area (box coordinates) inside the box. Nothing is
// painted where the placement leaves the box uncovered, so the holder's
// background shows there. A JPEG image is drawn from its full-size pixels,
// decoded here when the cache lacks them (picture boxes paint JPEG images
// through TBoxRender instead); its decoding error at its first drawing is
// raised from here, before anything is drawn.
void PaintPictureBox(QPainter& painter, TPicture& picture, QSize boxSize, TPlacementFlags flags,
                     const QRegion& area);

// The same on a device of ratio device pixels to each logical one: the
// placement runs on device pixels and every device pixel is filled from the
// picture, through conversion when there is one (the screen's colours).
// PaintPictureBox comes here when its painter's device has a ratio other
// than 1.
void PaintPictureBoxOnDevice(QPainter& painter, TPicture& picture, QSize boxSize, TPlacementFlags flags,
                             const QRegion& area, qreal ratio, const TPixelConversion* conversion = nullptr);

// The device pixel ratio of the painter's device (1 without one).
qreal DeviceRatio(const QPainter& painter);

// Draws image, which stands at `at` in box coordinates, only where it meets
// area (box coordinates): the pixels being repainted. At a ratio other than 1
// image holds device pixels and `at` is in device pixels of the box: it is
// drawn one to one on every device pixel that area touches.
void DrawWithinArea(QPainter& painter, const QRegion& area, const QImage& image, const QRect& at,
                    qreal ratio = 1);
