#include "engine/thumbnail_render.h"

#include "colour/colour_transforms.h"

QImage JPEGRenderThumbnail(const TJPEGDataPtr& data, const TThumbnailShape& shape, TThumbnailCache& cache,
                           const TCancelled& cancelled, bool& finished, const TDecodeContext& context) {
    const std::optional<TFileIdentity>& file = data->source.Identity();
    if (!file)
        return JPEGRenderPart(data, shape.format, shape.scaled, shape.area, cancelled, finished, context);
    if (const std::optional<TKeptThumbnail> kept = cache.Find(*file, shape)) {
        data->SetOutcome(kept->outcome);
        finished = true;
        return kept->pixels;
    }
    // The screen's colours may change while it renders: what was rendered
    // for other colours than the shape names is not kept.
    const std::uint64_t colours = context.colours ? context.colours->Generation() : 0;
    const bool shapeColours = data->ColoursId(context.colours) == shape.colours;
    QImage part = JPEGRenderPart(data, shape.format, shape.scaled, shape.area, cancelled, finished, context);
    const bool sameColours = shapeColours && (!context.colours || context.colours->Generation() == colours);
    const TJPEGOutcome outcome = data->Outcome(shape.format);
    // Only the truth is kept: a rendering that ran to its end, or failed for
    // the file's own data; never a failure of the moment (memory refused, a
    // read error, a file changed since its loading).
    if (finished && outcome.known && !outcome.passing && sameColours)
        cache.Put(*file, shape, {part, outcome});
    return part;
}

std::optional<QImage> KeptThumbnail(const TJPEGData& data, const TThumbnailShape& shape, TThumbnailCache& cache) {
    const std::optional<TFileIdentity>& file = data.source.Identity();
    if (!file)
        return std::nullopt;
    const std::optional<TKeptThumbnail> kept = cache.FindInMemory(*file, shape);
    if (!kept)
        return std::nullopt;
    data.SetOutcome(kept->outcome);
    return kept->pixels;
}
