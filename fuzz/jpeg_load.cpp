// Fuzz target: any bytes as a JPEG file, loaded (header, Exif orientation,
// ICC profile), rendered as a thumbnail straight from the decoder's rows and
// drawn at full size (turned upright both ways, in the profile's colours), in
// both pixel depths.
#include <QBuffer>
#include <algorithm>
#include <cstdlib>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "picture/jpeg_decoder.h"
#include "picture/jpeg_image.h"
#include "picture/jpeg_pixels.h"
#include "errors/exceptions.h"

namespace {

// Pictures claiming more pixels than this are loaded but not decoded, so that
// each input stays cheap; the size cap itself is checked by the tests.
constexpr long long kMaxDecodedPixels = 1 << 20;
constexpr long long kMaxQuantisedPixels = 1 << 18;

void LoadAndDraw(const QByteArray& bytes, TJPEGPixelFormat format, long long maxPixels) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TJPEGImage image;
    SetJPEGPixelFormat(format);
    try {
        image.LoadFromStream(buffer);
        if (static_cast<long long>(image.Width()) * image.Height() > maxPixels)
            return;
        // A reduction as thumbnails have, and an enlargement of a small picture.
        const QSize thumbnail(std::clamp(image.Width() / 2, 1, 160), std::clamp(image.Height() / 3, 1, 120));
        const QSize enlarged(std::clamp(image.Width() * 2 + 1, 1, 64), std::clamp(image.Height() * 3, 1, 64));
        for (const QSize size : {thumbnail, enlarged}) {
            bool finished = false;
            const QImage part = JPEGRenderPart(image.Data(), format, size, QRect(QPoint(0, 0), size), {}, finished);
            if (finished && !part.isNull() && part.size() != size)
                std::abort();
        }
        const TBitmapImagePtr pixels = image.PixelsForDrawing();
        if (pixels)
            CheckAndSample(*pixels);
    } catch (const Exception&) {
        // A failed decoding keeps what it made; drawing it again must not decode or fail.
        if (image.IsDecoded()) {
            if (const TBitmapImagePtr kept = image.PixelsForDrawing())
                CheckAndSample(*kept);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    LoadAndDraw(bytes, TJPEGPixelFormat::jf24Bit, kMaxDecodedPixels);
    LoadAndDraw(bytes, TJPEGPixelFormat::jf8Bit, kMaxQuantisedPixels);
    return 0;
}
