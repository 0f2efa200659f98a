#pragma once
// Thumbnails through the kept ones (thumbnails/thumbnail_cache.h): found
// there, or rendered from the decoder's rows and kept.

#include <QImage>
#include <optional>

#include "picture/jpeg_pixels.h"
#include "thumbnails/thumbnail_cache.h"

// The thumbnail of data for shape, kept or rendered now from the decoder's
// rows and kept: for a worker. As JPEGRenderPart, the outcome being recorded
// with data either way; a picture loaded from no file is only rendered.
QImage JPEGRenderThumbnail(const TJPEGDataPtr& data, const TThumbnailShape& shape, TThumbnailCache& cache,
                           const TCancelled& cancelled, bool& finished, const TDecodeContext& context = {});

// The thumbnail of data for shape when memory keeps it, its outcome then
// recorded with data: for the interface thread.
std::optional<QImage> KeptThumbnail(const TJPEGData& data, const TThumbnailShape& shape, TThumbnailCache& cache);
