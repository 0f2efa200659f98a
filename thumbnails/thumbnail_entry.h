#pragma once
// A kept thumbnail and its entry: everything that shapes its pixels, the key
// that names what it was rendered from, and the bytes of its entry file.
// Plain values, no files: usable anywhere.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <cstddef>
#include <optional>

#include "picture/file_identity.h"
#include "picture/jpeg_image.h"

// Everything besides the file that shapes a thumbnail's pixels.
struct TThumbnailShape {
    QSize box;                    // the picture box
    QSize scaled;                 // the picture scaled to this size ...
    QRect area;                   // ... and the part of it the box shows
    qreal devicePixelRatio = 1;   // of the screen it is painted on
    TJPEGPixelFormat format = TJPEGPixelFormat::jf24Bit;
    QByteArray colours;           // the source and target profiles' identities (jpeg_colour.h); empty: as decoded
};

struct TKeptThumbnail {
    QImage pixels;          // 32-bit RGB of the shape's area; null when nothing shows
    TJPEGOutcome outcome;   // known
};

// Everything a kept thumbnail must match, as bytes: the rendering's version,
// the decoder's (its headers' and the library that runs), the file's identity
// and the shape with its colours.
QByteArray ThumbnailKey(const TFileIdentity& file, const TThumbnailShape& shape);

// The libjpeg that runs, which may be another build than the one compiled
// against: its shared library's real name, size and modification time (the
// program's own file when it is linked in).
QByteArray RunningJpegLibrary();

// The entry file: magic, key, outcome, pixels as RGB rows, checksum of all before it.
QByteArray EncodeThumbnailEntry(const QByteArray& key, const TKeptThumbnail& thumbnail);
// The thumbnail an entry file holds, when it is whole, ours and for this key and shape.
std::optional<TKeptThumbnail> DecodeThumbnailEntry(const QByteArray& bytes, const QByteArray& key,
                                                   const TThumbnailShape& shape);

// What a kept thumbnail takes in memory.
std::size_t ThumbnailMemoryBytes(const TKeptThumbnail& thumbnail);
