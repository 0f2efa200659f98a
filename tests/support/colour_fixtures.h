#pragma once
// Colour profiles made through lcms2 in the test, JPEG files carrying them,
// and lcms2's own conversion of libjpeg's pixels to its built-in sRGB
// (perceptual intent, default flags, 8 bits per channel): the reference the
// shown colours must match exactly.

#include <QByteArray>
#include <QImage>
#include <QList>

#include "tests/support/icc_profiles.h"

// The file with these APP2 segments' data put right after its start marker.
QByteArray WithApp2Segments(const QByteArray& jpeg, const QList<QByteArray>& segments);
// The file carrying profile as cjpeg -icc embeds it: in pieces of at most
// 65519 bytes, in order.
QByteArray WithIccProfile(const QByteArray& jpeg, const QByteArray& profile);
// The file made by `cjpeg -icc` from the picture of jpeg (decoded by djpeg), in folder.
QByteArray CjpegWithProfile(const QByteArray& jpeg, const QByteArray& profile, const QString& folder);

// Each pixel of image (32-bit RGB) converted by lcms2 from profile to its
// built-in sRGB, as RGB rows (TYPE_RGB_8); a grey profile takes the red
// channel as the level. A null image when lcms2 refuses.
QImage ConvertedByLcms(const QImage& image, const QByteArray& profile);
// The same from profile to display (either empty: lcms2's built-in sRGB).
QImage ConvertedByLcms(const QImage& image, const QByteArray& profile, const QByteArray& display);
