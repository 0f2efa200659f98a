#pragma once
// How a picture box paints: its picture placed by the fitting rule, only the
// pixels being repainted, clipped to the box, nothing else.

#include <QRegion>
#include <QSize>

#include "drawing/placement.h"

class QImage;
class QPainter;
class TPicture;

// Paints picture in a box of boxSize whose top left is the painter's origin,
// touching only the pixels of area (box coordinates) inside the box. Nothing is
// painted where the placement leaves the box uncovered, so the holder's
// background shows there. A JPEG image is drawn from its full-size pixels,
// decoded here when the cache lacks them (picture boxes paint JPEG images
// through TBoxRender instead); its decoding error at its first drawing is
// raised from here, before anything is drawn.
void PaintPictureBox(QPainter& painter, TPicture& picture, QSize boxSize, TPlacementFlags flags,
                     const QRegion& area);

// Draws image, which stands at `at` in box coordinates, only where it meets
// area: the pixels being repainted.
void DrawWithinArea(QPainter& painter, const QRegion& area, const QImage& image, const QRect& at);
