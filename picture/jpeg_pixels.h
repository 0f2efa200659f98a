#pragma once
// The two ways to the pixels of a JPEG picture, usable from any thread:
// the full-size bitmap through the context's pixel store, or one box's part of
// the scaled picture rendered straight from the decoder's rows. Both give the
// pixels of the full-size decoding turned upright by the picture's Exif
// orientation, and record the decoding's outcome (upright size) with the
// data; neither raises: any failure on the way, a refused allocation too, is
// recorded as the picture's decoding failure.

#include <QImage>
#include <QRect>
#include <functional>

#include "drawing/bitmap_data.h"
#include "picture/jpeg_image.h"

// Asked between rows: true when the result is no longer wanted. Once it has
// said so, the decoding stays stopped for that call, whatever it says after.
using TCancelled = std::function<bool()>;

// The full-size pixels, from the store or decoded now (and kept when the
// store has room). After a failed decoding: what it left, empty when there was
// no memory for the pixels (those are not kept, so a later call tries again).
// Never null, but when cancelled.
TBitmapImagePtr JPEGFullPixels(const TJPEGDataPtr& data, TJPEGPixelFormat format,
                               const TCancelled& cancelled = {}, const TDecodeContext& context = {});

// The whole upright picture as RGB rows (QImage::Format_RGB888), decoded
// straight into them with no other copy of the pixels: for writing it out. Raises the
// decoding error; bitsPerPixel is the depth of the picture's bitmap.
QImage JPEGRgbImage(const TJPEGData& data, TJPEGPixelFormat format, int& bitsPerPixel);

// StretchPart, raising std::bad_alloc when the memory for a part that has
// pixels to show is refused (StretchPart itself gives a null image then).
QImage StretchPartRaising(const TBitmapImage& image, QSize size, const QRect& area);

// Records the exception being handled (in a catch block) as the picture's
// decoding failure of the moment (never kept), keeping the size already known:
// for a failure outside the decoder, such as the memory for a scaled part refused.
void RecordDecodingFailure(const TJPEGData& data, TJPEGPixelFormat format) noexcept;

// Takes the picture's RGB rows (3 bytes a pixel, no padding) one at a time,
// top row first.
class TRgbRows {
public:
    virtual ~TRgbRows() = default;
    // Once, before any row.
    virtual void Begin(int width, int height, int bitsPerPixel) = 0;
    virtual void Row(const std::uint8_t* rgb) = 0;
    // Where the next row may be decoded straight into (room for width * 3
    // bytes and a few more), so that Row is handed that place and nothing
    // is copied; null for the decoder's own buffer.
    virtual std::uint8_t* NextRow() { return nullptr; }
    // Asked between rows; true ends the decoding early, without an error.
    virtual bool Stopped() const { return false; }
};

// The same rows as JPEGRgbImage, handed over as they are decoded, so that the
// whole picture is never held. Raises the decoding error after delivering
// the rows decoded before it. A picture to be turned upright is decoded
// whole first, and its rows are handed over only when that succeeded.
void JPEGRgbRows(const TJPEGData& data, TJPEGPixelFormat format, TRgbRows& rows);

// The part `area` of the upright picture scaled to `size` (the picture's
// decoded size is the data's, or the outcome's when known), as a 32-bit RGB
// image of area's size: exactly what StretchPart gives over the full-size pixels,
// without holding them (or from the full-size pixels the store keeps). Null
// when there is nothing to show or when cancelled (then `finished` is false).
QImage JPEGRenderPart(const TJPEGDataPtr& data, TJPEGPixelFormat format, QSize size, const QRect& area,
                      const TCancelled& cancelled, bool& finished, const TDecodeContext& context = {});
