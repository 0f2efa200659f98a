#pragma once
// Conversions of pixels from a picture's colour profile to the colours shown,
// exactly as lcms2 converts them: perceptual intent, lcms2's default flags,
// 8 bits per channel. Each conversion is per pixel, so it may be applied to
// the pixels drawn instead of to the whole picture.

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "colour/colour_profile.h"

// One source profile to one target, safe from any thread at once.
class TColourTransform {
public:
    // Null when lcms2 cannot convert between them (or the source is neither
    // grey nor RGB).
    static std::shared_ptr<const TColourTransform> Make(const TColourProfile& source, const TColourProfile& target);
    ~TColourTransform();
    TColourTransform(const TColourTransform&) = delete;
    TColourTransform& operator=(const TColourTransform&) = delete;

    TColourSpace SourceSpace() const { return space_; }
    // RGB source: count pixels as 32-bit words 0xAARRGGBB (QRgb), in place;
    // the alpha byte is left as it is.
    void ConvertWords(std::uint32_t* pixels, std::size_t count) const;
    // Grey source: count grey levels into words 0xFFRRGGBB.
    void ConvertGreys(const std::uint8_t* levels, std::uint32_t* words, std::size_t count) const;

private:
    TColourTransform(void* transform, TColourSpace space) : transform_(transform), space_(space) {}
    void* transform_;  // cmsHTRANSFORM
    TColourSpace space_;
};

using TColourTransformPtr = std::shared_ptr<const TColourTransform>;

// The transforms from pictures' profiles to the one target (sRGB, or the
// screen's own profile), made at their first use and kept for the next
// pictures of that profile (a folder of phone photos shares one). Safe from
// any thread. The engine owns one.
class TColourTransforms {
public:
    // Converting to sRGB.
    TColourTransforms();
    ~TColourTransforms();
    TColourTransforms(const TColourTransforms&) = delete;
    TColourTransforms& operator=(const TColourTransforms&) = delete;

    // Converts to target from now on; null, or a profile no RGB picture can be
    // converted to, means sRGB. The transforms to the old target go. False
    // when the target stays what it was.
    bool SetTarget(const TColourProfilePtr& target);
    // The target's identity (its profile's MD5).
    QByteArray TargetId() const;
    // Counts the target's changes: what was converted under another count is
    // not kept.
    std::uint64_t Generation() const;

    // From source to the target; null when lcms2 cannot make it.
    TColourTransformPtr From(const TColourProfile& source);
    // From sRGB to the target, which pictures without a profile are converted
    // through; null while the target is sRGB.
    TColourTransformPtr FromUntagged();

private:
    static constexpr std::size_t kKept = 32;  // distinct profiles are few; a hostile folder stays bounded

    TColourTransformPtr FromLocked(const TColourProfile& source);

    mutable std::mutex mutex_;
    TColourProfilePtr srgb_;
    TColourProfilePtr target_;
    std::uint64_t generation_ = 0;
    std::map<QByteArray, TColourTransformPtr> made_;  // by source id; null: cannot be made
    std::deque<QByteArray> order_;                    // source ids, oldest first
};
