#pragma once
// Which way up a camera's picture is: the Orientation tag (0x0112) of IFD0 in
// an Exif block, the values 1 to 8 of the TIFF standard. 1 is as stored; the
// others say how the stored pixels are turned and mirrored to stand upright.
//
// The block comes from a file anyone may have made, so the reader looks at
// nothing outside the bytes it is given, follows no chain of directories and
// answers 1 for anything it cannot read: a picture is never refused for its
// Exif block.

#include <cstddef>
#include <cstdint>

#include "drawing/orientation.h"

// The orientation in the data of an APP1 segment (what follows its length
// field): 1 to 8 when it starts with "Exif\0\0" and a TIFF header in either
// byte order, and IFD0 holds the tag as one SHORT of 1 to 8; else 1.
int ExifOrientation(const std::uint8_t* segment, std::size_t size);

// Whether the segment data starts with the Exif block's identifier.
bool IsExifSegment(const std::uint8_t* segment, std::size_t size);

// Whether the Exif block says the picture is Adobe RGB (1998) the way
// cameras say it: the Exif directory's ColorSpace (0xA001) uncalibrated
// (0xFFFF) or 2, and its interoperability directory's index "R03".
bool ExifSaysAdobeRgb(const std::uint8_t* segment, std::size_t size);
