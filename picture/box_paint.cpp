/*
 * Paints a picture scaled into a box, touching only a region that needs repainting.
 * PaintPictureBox places the picture with PlacementRect. For most pictures it then hands each
 * rectangle of the region, cut to the box, to the picture's own Draw. JPEG pictures instead render
 * only the needed part of the scaled picture once, and DrawWithinArea copies that part out
 * rectangle by rectangle.
 */
#include "picture/box_paint.h"

#include <QPainter>

#include "picture/jpeg_pixels.h"
#include "picture/picture.h"

namespace {

// Only the part of the scaled picture being painted is rendered, straight from
// the decoder's rows unless the cache holds the full-size pixels.
void PaintJpegPart(QPainter& painter, TJPEGImage& jpeg, const QRect& placement, const QRect& box,
                   const QRegion& area) {
    const QRect visible = placement.intersected(box);
    const QRect needed = area.boundingRect().intersected(visible);
    // An empty needed area skips rendering only when the picture reports itself decoded; otherwise
    // the render still runs.
    if (needed.isEmpty() && jpeg.IsDecoded())
        return;
    bool finished = false;
    const QImage part = JPEGRenderPart(jpeg.Data(), JPEGPixelFormat(), placement.size(),
                                       needed.translated(-placement.topLeft()), {}, finished);
    jpeg.NoteDrawn();  // a decoding error is raised before anything is drawn
    if (!part.isNull())
        DrawWithinArea(painter, area, part, needed);
}

}  // namespace

void DrawWithinArea(QPainter& painter, const QRegion& area, const QImage& image, const QRect& at) {
    // Iterating a QRegion yields its separate rectangles, so gaps inside the bounding rectangle
    // stay unpainted.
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
    if (auto* jpeg = dynamic_cast<TJPEGImage*>(picture.Graphic())) {
        PaintJpegPart(painter, *jpeg, placement, box, area);
        return;
    }
    for (const QRect& part : area) {
        const QRect clip = part.intersected(box);
        if (!clip.isEmpty())
            picture.Draw(painter, placement, clip);
    }
}
