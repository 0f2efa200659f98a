#pragma once
// The colours a JPEG picture is shown in: those of its embedded ICC profile,
// converted by lcms2 to the target's (sRGB, or the screen's own profile, to
// which untagged pictures are converted from sRGB). The conversion is per pixel, so
// 24-bit pixels are kept as decoded and converted as they are drawn
// (TBitmapImage::drawnThrough); a palette is converted once.

#include <QByteArray>

#include "colour/colour_profile.h"
#include "drawing/bitmap_data.h"
#include "picture/jpeg_decoder.h"

class TColourTransforms;

// The profile a picture with this header is shown through: the embedded one
// when it describes the file's colours, grey or RGB; for a colour file
// without one whose Exif says Adobe RGB as cameras do, Adobe RGB (1998); null
// otherwise (CMYK files and untagged ones are shown as sRGB).
TColourProfilePtr ShownProfile(const TJPEGSize& header);

// The frame of a decoding in the colours it is shown in: its palette
// converted, or its 24-bit pixels carrying their conversion. transforms:
// where the conversion and the target are kept; null, sRGB, with a transform
// made for this decoding alone. Without a profile the frame is sRGB,
// converted when the target is another. The frame as it is when lcms2
// cannot convert.
TBitmapImage ShownFrame(const TBitmapImage& frame, const TColourProfilePtr& profile, TColourTransforms* transforms);

// What a picture's shown colours depend on: the source and target profiles'
// identities; empty when it is shown as decoded.
QByteArray ShownColoursId(const TColourProfilePtr& profile, const TColourTransforms* transforms);

// The conversion of untagged (sRGB) pixels to the target; null while the
// target is sRGB. For bitmaps, which are drawn as they were read.
TPixelConversionPtr UntaggedConversion(TColourTransforms& transforms);
