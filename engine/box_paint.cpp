#include "engine/box_paint.h"

#include <QPainter>

#include "picture/picture.h"

void DrawWithinArea(QPainter& painter, const QRegion& area, const QImage& image, const QRect& at) {
    for (const QRect& rect : area) {
        const QRect shown = rect.intersected(at);
        if (!shown.isEmpty())
            painter.drawImage(shown.topLeft(), image, shown.translated(-at.topLeft()));
    }
}

void PaintPictureBox(QPainter& painter, TPicture& picture, QSize boxSize, TPlacementFlags flags,
                     const QRegion& area) {
    if (picture.IsEmpty())
        return;
    const QRect box(QPoint(0, 0), boxSize);
    const QRect placement = PlacementRect(picture.Width(), picture.Height(), boxSize.width(), boxSize.height(), flags);
    for (const QRect& part : area) {
        const QRect clip = part.intersected(box);
        if (!clip.isEmpty())
            picture.Draw(painter, placement, clip);
    }
}
