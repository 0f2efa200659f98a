#pragma once
// Exif blocks as cameras write them, and JPEG files carrying them; Qt Core
// only, so that the fuzz seed maker can use them too.

#include <QByteArray>

// The data of an APP1 segment holding an Exif block whose IFD0 has the
// Orientation tag (one SHORT) beside two other tags, in either byte order.
QByteArray ExifBlock(int orientation, bool bigEndian = false);

// An Exif block whose Exif directory holds ColorSpace (0xA001) and points to
// an interoperability directory holding InteroperabilityIndex (at most three
// characters and their end), as cameras write Adobe RGB ("R03") or sRGB ("R98").
QByteArray ExifColourSpaceBlock(int colourSpace, const QByteArray& interopIndex, bool bigEndian = false);

// The JPEG file with an APP1 segment of this data inserted after its start
// marker (before any other segment), as a camera writes it.
QByteArray WithApp1(const QByteArray& jpeg, const QByteArray& segmentData);

// The JPEG file tagged with this Exif orientation.
QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation, bool bigEndian = false);
