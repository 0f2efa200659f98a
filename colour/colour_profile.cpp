#include "colour/colour_profile.h"

#include <QCryptographicHash>
#include <lcms2.h>

#include "colour/profile_handle.h"

namespace {

// A profile's header (128 bytes) and its tag count at least.
constexpr qsizetype kSmallestProfile = 132;

std::uint32_t DeclaredSize(const QByteArray& bytes) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

TColourSpace SpaceOf(cmsColorSpaceSignature space) {
    switch (space) {
    case cmsSigGrayData:
        return TColourSpace::Grey;
    case cmsSigRgbData:
        return TColourSpace::Rgb;
    case cmsSigCmykData:
        return TColourSpace::Cmyk;
    default:
        return TColourSpace::Other;
    }
}

// Device links, abstract and named-colour profiles describe no picture's colours.
bool DescribesPictures(cmsHPROFILE profile) {
    switch (cmsGetDeviceClass(profile)) {
    case cmsSigInputClass:
    case cmsSigDisplayClass:
    case cmsSigOutputClass:
    case cmsSigColorSpaceClass:
        return true;
    default:
        return false;
    }
}

}  // namespace

TColourProfile::TColourProfile(QByteArray bytes, QByteArray id, TColourSpace space)
    : bytes_(std::move(bytes)), id_(std::move(id)), space_(space) {}

TColourProfilePtr TColourProfile::FromBytes(const QByteArray& bytes) {
    // A profile cut short (a chunk lost on the way) is no profile.
    if (bytes.size() < kSmallestProfile || DeclaredSize(bytes) > static_cast<std::uint64_t>(bytes.size()))
        return nullptr;
    const TProfileHandle profile(cmsOpenProfileFromMem(bytes.constData(), static_cast<cmsUInt32Number>(bytes.size())));
    if (!profile || !DescribesPictures(profile.get()))
        return nullptr;
    const TColourSpace space = SpaceOf(cmsGetColorSpace(profile.get()));
    if (space == TColourSpace::Other)
        return nullptr;
    QByteArray id = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    return TColourProfilePtr(new TColourProfile(bytes, std::move(id), space));
}

TColourProfilePtr TColourProfile::Srgb() {
    // The built-in profile is opened anew for each transform rather than kept
    // as bytes: saved, its primaries would be rounded to the file's fixed point.
    return TColourProfilePtr(new TColourProfile({}, SrgbId(), TColourSpace::Rgb));
}

const QByteArray& TColourProfile::SrgbId() {
    static const QByteArray id =
        QCryptographicHash::hash(QByteArray("lcms2 built-in sRGB ") + QByteArray::number(LCMS_VERSION),
                                 QCryptographicHash::Md5);
    return id;
}

namespace {

QByteArray SavedAdobeRgb() {
    constexpr cmsCIExyY kD65 = {0.3127, 0.3290, 1.0};
    constexpr cmsCIExyYTRIPLE kPrimaries = {{0.6400, 0.3300, 1.0}, {0.2100, 0.7100, 1.0}, {0.1500, 0.0600, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256.0);
    if (!gamma)
        return {};
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    const TProfileHandle profile(cmsCreateRGBProfile(&kD65, &kPrimaries, curves));
    cmsFreeToneCurve(gamma);
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size))
        return {};
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    return cmsSaveProfileToMem(profile.get(), bytes.data(), &size) ? bytes : QByteArray();
}

}  // namespace

TColourProfilePtr TColourProfile::AdobeRgb() {
    // Saved once: the bytes carry the time they were made, so the identity is
    // named instead, the same in every run (kept thumbnails are found again).
    static const QByteArray bytes = SavedAdobeRgb();
    static const QByteArray id = QCryptographicHash::hash(
        QByteArray("lcms2-made Adobe RGB (1998) ") + QByteArray::number(LCMS_VERSION), QCryptographicHash::Md5);
    if (bytes.isEmpty())
        return nullptr;
    return TColourProfilePtr(new TColourProfile(bytes, id, TColourSpace::Rgb));
}

void* TColourProfile::OpenHandle() const {
    if (bytes_.isEmpty())
        return cmsCreate_sRGBProfile();
    return cmsOpenProfileFromMem(bytes_.constData(), static_cast<cmsUInt32Number>(bytes_.size()));
}
