/*
 * Builds lcms2 transforms from a picture's profile to the shown target and keeps them per source
 * profile. Make opens both profiles through handles that close when it returns, and the finished
 * transform is owned and deleted by TColourTransform. TColourTransforms guards its target,
 * generation count and cache with one mutex; SetTarget empties the cache and counts the change,
 * and From and FromUntagged fill it on first use through FromLocked, which expects the mutex
 * already held.
 */
#include "colour/colour_transforms.h"

#include <algorithm>
#include <bit>
#include <lcms2.h>

#include "colour/profile_handle.h"

namespace {

// 32-bit words 0xAARRGGBB as they lie in memory.
cmsUInt32Number WordFormat() {
    // A word 0xAARRGGBB lies in little-endian memory as B, G, R, A, which TYPE_BGRA_8 reads;
    // big-endian memory holds A, R, G, B.
    return std::endian::native == std::endian::little ? TYPE_BGRA_8 : TYPE_ARGB_8;
}

}  // namespace

TColourTransformPtr TColourTransform::Make(const TColourProfile& source, const TColourProfile& target) {
    const TColourSpace space = source.Space();
    // CMYK and other sources, or a non-RGB target, give null.
    if ((space != TColourSpace::Grey && space != TColourSpace::Rgb) || target.Space() != TColourSpace::Rgb)
        return nullptr;
    const TProfileHandle from(source.OpenHandle());
    const TProfileHandle to(target.OpenHandle());
    if (!from || !to)
        return nullptr;
    const cmsUInt32Number input = space == TColourSpace::Grey ? TYPE_GRAY_8 : WordFormat();
    cmsHTRANSFORM transform = cmsCreateTransform(from.get(), input, to.get(), WordFormat(), INTENT_PERCEPTUAL, 0);
    if (!transform)
        return nullptr;
    try {
        return TColourTransformPtr(new TColourTransform(transform, space));
    } catch (...) {
        cmsDeleteTransform(transform);
        throw;
    }
}

TColourTransform::~TColourTransform() {
    cmsDeleteTransform(transform_);
}

void TColourTransform::ConvertWords(std::uint32_t* pixels, std::size_t count) const {
    if (space_ == TColourSpace::Rgb && count > 0)
        cmsDoTransform(transform_, pixels, pixels, static_cast<cmsUInt32Number>(count));
}

void TColourTransform::ConvertGreys(const std::uint8_t* levels, std::uint32_t* words, std::size_t count) const {
    if (space_ != TColourSpace::Grey)
        return;
    std::fill(words, words + count, 0xFF000000u);  // lcms2 leaves the alpha bytes alone
    if (count > 0)
        cmsDoTransform(transform_, levels, words, static_cast<cmsUInt32Number>(count));
}

TColourTransforms::TColourTransforms() : srgb_(TColourProfile::Srgb()), target_(srgb_) {}

TColourTransforms::~TColourTransforms() = default;

bool TColourTransforms::SetTarget(const TColourProfilePtr& target) {
    // A screen profile lcms2 cannot convert sRGB to would show nothing right.
    TColourProfilePtr usable = srgb_;
    TColourTransformPtr fromSrgb;
    // The transform from sRGB is tried before locking; when it cannot be made, or the target is
    // sRGB or not RGB, sRGB stays the target.
    if (target && target->Space() == TColourSpace::Rgb && target->Id() != srgb_->Id())
        fromSrgb = TColourTransform::Make(*srgb_, *target);
    if (fromSrgb)
        usable = target;
    std::lock_guard lock(mutex_);
    if (usable->Id() == target_->Id())
        return false;
    target_ = std::move(usable);
    ++generation_;
    made_.clear();
    order_.clear();
    if (fromSrgb) {  // made already: untagged pictures need it first
        made_.emplace(srgb_->Id(), std::move(fromSrgb));
        order_.push_back(srgb_->Id());
    }
    return true;
}

QByteArray TColourTransforms::TargetId() const {
    std::lock_guard lock(mutex_);
    return target_->Id();
}

std::uint64_t TColourTransforms::Generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

TColourTransformPtr TColourTransforms::From(const TColourProfile& source) {
    std::lock_guard lock(mutex_);
    return FromLocked(source);
}

TColourTransformPtr TColourTransforms::FromUntagged() {
    std::lock_guard lock(mutex_);
    // This compares pointers, which holds because every fallback assigns srgb_ itself to target_.
    return target_ == srgb_ ? nullptr : FromLocked(*srgb_);
}

TColourTransformPtr TColourTransforms::FromLocked(const TColourProfile& source) {
    // Null results are cached too, so an unconvertible profile is not retried until the target
    // changes; the 33rd new profile evicts the oldest, whose holders keep it.
    if (const auto found = made_.find(source.Id()); found != made_.end())
        return found->second;
    TColourTransformPtr made = TColourTransform::Make(source, *target_);
    if (order_.size() >= kKept) {
        made_.erase(order_.front());
        order_.pop_front();
    }
    made_.emplace(source.Id(), made);
    order_.push_back(source.Id());
    return made;
}
