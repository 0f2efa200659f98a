#pragma once
// Picture boxes drawn on a screen's device pixels, checked against the
// fitting rule run on device pixels and nearest-neighbour drawing from the
// whole picture as decoded.

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QSize>
#include <QString>

#include "drawing/placement.h"

class QScreen;

// The screen of that device pixel ratio (tests/support/screens.json gives
// the offscreen platform screens of 1, 1.5 and 2); null when there is none.
QScreen* ScreenOfRatio(qreal ratio);

// Every pixel of its own colour, with noise, so that a doubled pixel shows.
QImage NoiseImage(int width, int height);

// The whole picture as decoded, upright, one pixel per picture pixel.
QImage FullDecode(const QString& path);

// Each device pixel of shot (a grab at ratio): inside the device placement of
// the box at boxAt of size box (both logical), the picture pixel that
// nearest-neighbour drawing from full gives; everywhere else background.
void ExpectBoxOnDevicePixels(const QImage& shot, const QImage& full, QPoint boxAt, QSize box, TPlacementFlags flags,
                             qreal ratio, QRgb background);
