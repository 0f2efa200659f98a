/*
 * Helpers for checking picture boxes drawn at fractional device pixel ratios. ScreenOfRatio finds
 * a screen by its exact ratio, and NoiseImage makes a picture where neighbouring pixels differ.
 * FullDecode decodes a file at one pixel per picture pixel. ExpectBoxOnDevicePixels compares a
 * grab pixel by pixel against the placement rule and the nearest-neighbour source index, with both
 * worked out in device pixels.
 */
#include "tests/support/device_pixels.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include "drawing/stretch_draw.h"
#include "picture/graphic.h"
#include "picture/picture.h"

QScreen* ScreenOfRatio(qreal ratio) {
    // The ratio must match exactly; there is no tolerance.
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() == ratio)
            return screen;
    return nullptr;
}

QImage NoiseImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A linear congruential step from a fixed seed, so every run builds the same image;
            // blue takes the top 8 bits, while red and green take the coordinates modulo 256.
            state = state * 1103515245u + 12345u;
            image.setPixel(x, y, qRgb(x & 255, y & 255, int(state >> 24)));
        }
    return image;
}

QImage FullDecode(const QString& path) {
    TPicture picture;
    picture.LoadFromFile(path);
    const TBitmapImagePtr pixels = picture.Graphic()->PixelsForDrawing();
    const QSize size(picture.Width(), picture.Height());
    // Stretching the whole picture to its own size yields one pixel per picture pixel.
    return StretchPart(*pixels, size, QRect(QPoint(0, 0), size));
}

void ExpectBoxOnDevicePixels(const QImage& shot, const QImage& full, QPoint boxAt, QSize box, TPlacementFlags flags,
                             qreal ratio, QRgb background) {
    // Logical sides round to device pixels: at ratio 1.5 a 75-pixel side gives qRound(112.5) =
    // 113.
    const auto device = [ratio](int side) { return qRound(side * ratio); };
    const QRect deviceBox(device(boxAt.x()), device(boxAt.y()), device(box.width()), device(box.height()));
    // The placement is computed from the picture's device size inside the device box, then moved
    // to the box's origin.
    const QRect placement = PlacementRect(device(full.width()), device(full.height()), deviceBox.width(),
                                          deviceBox.height(), flags)
                                .translated(deviceBox.topLeft());
    // The box must fit inside the shot for the per-pixel expectations to apply.
    ASSERT_GE(shot.width(), deviceBox.right());
    ASSERT_GE(shot.height(), deviceBox.bottom());
    int mismatches = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            // A pixel takes a picture colour only where the placement and the box overlap;
            // everywhere else it must be the background.
            const bool inside = placement.contains(x, y) && deviceBox.contains(x, y);
            const QRgb expected =
                inside ? full.pixel(StretchSourceIndex(x - placement.x(), full.width(), placement.width()),
                                    StretchSourceIndex(y - placement.y(), full.height(), placement.height()))
                       : background;
            // Every mismatch is counted, but only the first three are reported, so the output
            // stays short.
            if (shot.pixel(x, y) != expected && ++mismatches <= 3)
                ADD_FAILURE() << "device pixel " << x << "," << y << (inside ? " in" : " outside") << " placement "
                              << placement.x() << "," << placement.y() << " " << placement.width() << "x"
                              << placement.height() << " at ratio " << ratio;
        }
    EXPECT_EQ(mismatches, 0);
}
