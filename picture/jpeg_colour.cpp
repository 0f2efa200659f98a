/*
 * Chooses the ICC profile a decoded JPEG is shown through and applies its lcms2 transform to the
 * decoded frame. ShownProfile picks the profile from the header. ShownFrame gets a transform from
 * the shared TColourTransforms, or makes one to sRGB, and either converts an 8-bit palette once or
 * attaches a TProfileConversion that converts 24-bit pixels as they are drawn. ShownColoursId
 * names the source and target pair.
 */
#include "picture/jpeg_colour.h"

#include <vector>

#include "colour/colour_transforms.h"

namespace {

class TProfileConversion : public TPixelConversion {
public:
    explicit TProfileConversion(TColourTransformPtr transform) : transform_(std::move(transform)) {}
    void Convert(QRgb* pixels, std::size_t count) const override { transform_->ConvertWords(pixels, count); }

private:
    TColourTransformPtr transform_;
};

// Without transforms the target is sRGB, so an untagged picture needs no transform, and a tagged
// one gets a transform made for it here.
TColourTransformPtr TransformFrom(const TColourProfilePtr& profile, TColourTransforms* transforms) {
    if (!profile)
        return transforms ? transforms->FromUntagged() : nullptr;
    if (transforms)
        return transforms->From(*profile);
    return TColourTransform::Make(*profile, *TColourProfile::Srgb());
}

// A grey source takes each palette entry's green as its level; grey palette entries have equal
// red, green and blue.
void ConvertPalette(std::vector<QRgb>& palette, const TColourTransform& transform) {
    if (transform.SourceSpace() == TColourSpace::Rgb) {
        transform.ConvertWords(palette.data(), palette.size());
        return;
    }
    std::vector<std::uint8_t> levels(palette.size());
    for (std::size_t i = 0; i < palette.size(); ++i)
        levels[i] = static_cast<std::uint8_t>(qGreen(palette[i]));
    transform.ConvertGreys(levels.data(), palette.data(), palette.size());
}

}  // namespace

TColourProfilePtr ShownProfile(const TJPEGSize& header) {
    // An embedded profile, even one that does not fit, wins over what Exif says.
    if (header.iccProfile.isEmpty())
        return header.exifAdobeRgb && header.components == 3 ? TColourProfile::AdobeRgb() : nullptr;
    TColourProfilePtr profile = TColourProfile::FromBytes(header.iccProfile);
    if (!profile)
        return nullptr;
    const TColourSpace space = profile->Space();
    const int components = header.components;
    const bool fits = (components == 1 && space == TColourSpace::Grey) || (components == 3 && space == TColourSpace::Rgb);
    return fits ? profile : nullptr;
}

TBitmapImage ShownFrame(const TBitmapImage& frame, const TColourProfilePtr& profile, TColourTransforms* transforms) {
    const TColourTransformPtr transform = TransformFrom(profile, transforms);
    if (!transform)
        return frame;
    TBitmapImage shown = frame;
    // A grey transform on a 24-bit frame attaches nothing, so such a frame keeps its decoded
    // colours.
    if (frame.bitsPerPixel == 8)
        ConvertPalette(shown.palette, *transform);
    else if (transform->SourceSpace() == TColourSpace::Rgb)
        shown.drawnThrough = std::make_shared<TProfileConversion>(transform);
    return shown;
}

QByteArray ShownColoursId(const TColourProfilePtr& profile, const TColourTransforms* transforms) {
    const QByteArray target = transforms ? transforms->TargetId() : TColourProfile::SrgbId();
    // An untagged picture on an sRGB target is shown as decoded and gets an empty id; on another
    // target it is sRGB converted to that target.
    if (!profile)
        return target == TColourProfile::SrgbId() ? QByteArray() : TColourProfile::SrgbId() + target;
    return profile->Id() + target;
}

TPixelConversionPtr UntaggedConversion(TColourTransforms& transforms) {
    TColourTransformPtr transform = transforms.FromUntagged();
    if (!transform)
        return nullptr;
    return std::make_shared<TProfileConversion>(std::move(transform));
}
