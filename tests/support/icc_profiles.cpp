/*
 * Builds ICC profiles in memory with lcms2 and turns them into bytes. Each public getter keeps its
 * result in a function-local static, made on the first call. Saved is the single exit path for
 * every maker: it measures, writes and closes the profile handed to it. The makers only create
 * curves and profiles and free their curves. IccChunk wraps any piece of profile bytes behind the
 * header of one APP2 chunk.
 */
#include "tests/support/icc_profiles.h"

#include <lcms2.h>
#include <vector>

namespace {

constexpr cmsCIExyY kD65 = {0.3127, 0.3290, 1.0};

// Takes ownership: the profile is closed whether or not saving succeeds. A null profile or a
// failed second write gives an empty array.
QByteArray Saved(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    QByteArray bytes;
    // The first call, with a null buffer, only reports the size needed.
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size)) {
        bytes.resize(static_cast<qsizetype>(size));
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
    }
    if (profile)
        cmsCloseProfile(profile);
    return bytes;
}

cmsToneCurve* SrgbCurve() {
    // lcms2 parametric type 4 gives Y = (aX + b)^gamma from X = d upward and Y = cX below it; with
    // these values that is the sRGB curve.
    const cmsFloat64Number params[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(nullptr, 4, params);
}

QByteArray RgbProfile(const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve) {
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&kD65, &primaries, curves);
    cmsFreeToneCurve(curve);
    return Saved(profile);
}

constexpr cmsCIExyYTRIPLE kP3 = {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};

QByteArray MakeLargeDisplayP3Profile() {
    // 3 curves of 20000 16-bit entries: about 120 KB, two APP2 segments.
    cmsToneCurve* smooth = SrgbCurve();
    constexpr int kEntries = 20000;
    std::vector<cmsUInt16Number> table(kEntries);
    // Samples are spread evenly over 0..65535: i = 10000 gives 10000 * 65535 / 19999 = 32769. The
    // largest product, 19999 * 65535, still fits in int.
    for (int i = 0; i < kEntries; ++i)
        table[static_cast<std::size_t>(i)] = cmsEvalToneCurve16(smooth, static_cast<cmsUInt16Number>(i * 65535 / (kEntries - 1)));
    cmsFreeToneCurve(smooth);
    // Three curves of their own: lcms2 writes one curve given thrice only once.
    cmsToneCurve* curves[3];
    for (cmsToneCurve*& curve : curves)
        curve = cmsBuildTabulatedToneCurve16(nullptr, kEntries, table.data());
    cmsHPROFILE profile = cmsCreateRGBProfile(&kD65, &kP3, curves);
    for (cmsToneCurve* curve : curves)
        cmsFreeToneCurve(curve);
    return Saved(profile);
}

QByteArray MakeGreyProfile() {
    cmsCIExyY white = kD65;
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE profile = cmsCreateGrayProfile(&white, curve);
    cmsFreeToneCurve(curve);
    return Saved(profile);
}

}  // namespace

// lcms2 writes the time of making into a profile's header, so each is made
// once: two calls a second apart would otherwise give two profiles.

QByteArray DisplayP3Profile() {
    static const QByteArray bytes = RgbProfile(kP3, SrgbCurve());
    return bytes;
}

QByteArray AdobeRgbProfile() {
    static const QByteArray bytes = RgbProfile({{0.6400, 0.3300, 1.0}, {0.2100, 0.7100, 1.0}, {0.1500, 0.0600, 1.0}},
                                               cmsBuildGamma(nullptr, 563.0 / 256.0));
    return bytes;
}

QByteArray LargeDisplayP3Profile() {
    static const QByteArray bytes = MakeLargeDisplayP3Profile();
    return bytes;
}

QByteArray GreyProfile() {
    static const QByteArray bytes = MakeGreyProfile();
    return bytes;
}

QByteArray IccChunk(int sequence, int count, const QByteArray& piece) {
    QByteArray data("ICC_PROFILE", 12);
    data.append(static_cast<char>(sequence));
    data.append(static_cast<char>(count));
    return data + piece;
}

