#pragma once
// Colour profiles made through lcms2 (no file taken from elsewhere), and the
// APP2 chunks a JPEG file carries them in.

#include <QByteArray>

// Display P3: the P3 primaries, D65 white, the sRGB transfer curve.
QByteArray DisplayP3Profile();
// Adobe RGB (1998): its primaries, D65 white, gamma 563/256.
QByteArray AdobeRgbProfile();
// Display P3 with tabulated curves of many entries: more bytes than one APP2
// segment holds.
QByteArray LargeDisplayP3Profile();
// Grey with gamma 2.2, D65 white.
QByteArray GreyProfile();

// One APP2 segment's data for an ICC chunk: the name, sequence, count, piece.
QByteArray IccChunk(int sequence, int count, const QByteArray& piece);
