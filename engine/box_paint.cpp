#include "engine/box_paint.h"

#include <QPaintDevice>
#include <QPainter>

#include "drawing/stretch_draw.h"
#include "picture/graphic.h"
#include "picture/picture.h"

namespace {

// The device pixels a logical rectangle touches, even in part.
QRect DeviceRect(const QRect& rect, qreal ratio) {
    return QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio).toAlignedRect();
}

// Draws the part `from` of image on the device pixels `at`, one to one: the
// target in logical pixels is the device rectangle over the ratio, which the
// painter scales back, so Qt does not scale the pixels again.
void DrawDevicePart(QPainter& painter, const QImage& image, const QRect& at, const QRect& from, qreal ratio) {
    painter.drawImage(QRectF(at.x() / ratio, at.y() / ratio, at.width() / ratio, at.height() / ratio), image,
                      QRectF(from));
}

}  // namespace

qreal DeviceRatio(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    return device ? device->devicePixelRatioF() : 1;
}

void DrawWithinArea(QPainter& painter, const QRegion& area, const QImage& image, const QRect& at, qreal ratio) {
    for (const QRect& rect : area) {
        if (ratio == 1) {
            const QRect shown = rect.intersected(at);
            if (!shown.isEmpty())
                painter.drawImage(shown.topLeft(), image, shown.translated(-at.topLeft()));
            continue;
        }
        const QRect shown = DeviceRect(rect, ratio).intersected(at);
        if (!shown.isEmpty())
            DrawDevicePart(painter, image, shown, shown.translated(-at.topLeft()), ratio);
    }
}

void PaintPictureBox(QPainter& painter, TPicture& picture, QSize boxSize, TPlacementFlags flags,
                     const QRegion& area) {
    if (picture.IsEmpty())
        return;
    const qreal ratio = DeviceRatio(painter);
    if (ratio != 1) {
        PaintPictureBoxOnDevice(painter, picture, boxSize, flags, area, ratio);
        return;
    }
    const QRect box(QPoint(0, 0), boxSize);
    const QRect placement = PlacementRect(picture.Width(), picture.Height(), boxSize.width(), boxSize.height(), flags);
    for (const QRect& part : area) {
        const QRect clip = part.intersected(box);
        if (!clip.isEmpty())
            picture.Draw(painter, placement, clip);
    }
}

// Each repainted part is scaled from the picture at device size and handed to
// the painter with the ratio, so that Qt does not scale it again.
void PaintPictureBoxOnDevice(QPainter& painter, TPicture& picture, QSize boxSize, TPlacementFlags flags,
                             const QRegion& area, qreal ratio, const TPixelConversion* conversion) {
    if (picture.IsEmpty())
        return;
    const QRect placement = DevicePlacementRect(picture.Width(), picture.Height(), boxSize, flags, ratio);
    const QRect visible = placement.intersected(QRect(QPoint(0, 0), DeviceSize(boxSize, ratio)));
    if (visible.isEmpty())
        return;
    const TBitmapImagePtr pixels = picture.Graphic()->PixelsForDrawing();  // may raise a JPEG's decoding error
    if (!pixels || pixels->IsEmpty())
        return;
    for (const QRect& rect : area) {
        const QRect shown = DeviceRect(rect, ratio).intersected(visible);
        if (shown.isEmpty())
            continue;
        QImage part = StretchPart(*pixels, placement.size(), shown.translated(-placement.topLeft()));
        if (part.isNull())
            continue;  // memory refused: this part shows the holder's background
        if (conversion)
            for (int y = 0; y < part.height(); ++y)
                conversion->Convert(reinterpret_cast<QRgb*>(part.scanLine(y)), static_cast<std::size_t>(part.width()));
        DrawDevicePart(painter, part, shown, part.rect(), ratio);
    }
}
