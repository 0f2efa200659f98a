#pragma once
// Window bounds kept usable on the desktop that exists now.

#include <QList>
#include <QRect>

// Outer bounds, frame included, as stored: any values, even ones whose right
// edge does not fit an int (so no QRect).
struct TWindowBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TWindowBounds&) const = default;
};

// Bounds limited to the given available screen areas:
// the size to at most the whole desktop's, the position so that the title bar
// lies on a screen. Bounds that already meet both stay as they are.
TWindowBounds LimitToDesktop(const TWindowBounds& bounds, const QList<QRect>& screenAreas);

// The available areas of the screens attached now (without panels and docks).
QList<QRect> AvailableScreenAreas();
