#pragma once
// TJPEGImage: a JPEG file, read again from its open descriptor whenever it is
// decoded, and decoded at its first drawing. The decoded full-size pixels live
// in the engine's pixel cache (pixel_store.h), under its memory budget, and are
// decoded again when they were let go; what the first decoding gave (size,
// depth, error) is kept with the data.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "colour/colour_profile.h"
#include "picture/graphic.h"
#include "picture/jpeg_decoder.h"
#include "picture/jpeg_source.h"
#include "picture/pixel_store.h"

// What decoding a picture gave; the same every time it is decoded again.
struct TJPEGOutcome {
    bool known = false;
    TJPEGPixelFormat format = TJPEGPixelFormat::jf24Bit;
    int width = 0;         // of the decoded bitmap: 0 x 0 when decoding failed before the size was known
    int height = 0;
    int bitsPerPixel = 0;
    bool failed = false;
    QString error;         // the message of the failure
    // A failure of the moment, not of the file's own data (memory refused, a
    // read that failed, the file changed or gone): never kept, so the next
    // request decodes again.
    bool passing = false;
};

// Where the bytes of a JPEG file are read from, with the picture's upright
// size and its Exif orientation; shared by every copy of the image.
struct TJPEGData {
    TJPEGData();
    ~TJPEGData();  // lets the store that keeps its pixels forget them
    TJPEGData(const TJPEGData&) = delete;
    TJPEGData& operator=(const TJPEGData&) = delete;

    TJPEGSource source;
    int width = 0;        // upright: the frame header's, swapped for orientations 5 to 8
    int height = 0;
    int orientation = 1;  // how the decoded rows are turned upright (exif_orientation.h)
    // What its pixels are converted from as they are shown (jpeg_colour.h);
    // null: sRGB, shown as decoded unless the screen has a profile of its own.
    TColourProfilePtr profile;
    bool asStored = false;  // libjpeg's pixels, never converted
    const std::uint64_t id;  // unique for the run: the cache's key

    // What its shown colours depend on, converted through transforms
    // (jpeg_colour.h); empty when shown as decoded.
    QByteArray ColoursId(const TColourTransforms* transforms) const;

    // Safe from any thread.
    TJPEGOutcome Outcome(TJPEGPixelFormat format) const;  // known only for that format
    void SetOutcome(const TJPEGOutcome& outcome) const;
    std::uint64_t CacheKey(TJPEGPixelFormat format) const { return id * 2 + (format == TJPEGPixelFormat::jf8Bit); }
    // Its pixels are kept in store, which forgets them when the picture goes.
    void KeptIn(const std::shared_ptr<TPixelStore>& store) const;
    // Pixels decoded without a store, shared while anyone holds them.
    TBitmapImagePtr HeldPixels(TJPEGPixelFormat format) const;
    void SetHeldPixels(TJPEGPixelFormat format, const TBitmapImagePtr& pixels) const;

private:
    mutable std::mutex mutex_;
    mutable TJPEGOutcome outcome_;
    mutable std::weak_ptr<TPixelStore> store_;
    mutable std::weak_ptr<const TBitmapImage> held_[2];  // by CacheKey's format bit
};

using TJPEGDataPtr = std::shared_ptr<const TJPEGData>;

// Whether pictures loaded from now on ignore their Exif orientation and
// colour profile and are shown as stored (for comparing with decoders that
// do neither).
void SetJPEGShownAsStored(bool asStored);
bool JPEGShownAsStored();

class TJPEGImage : public TGraphic {
public:
    TJPEGImage();

    // The upright size: the header's until drawn, then that of the decoded bitmap.
    int Width() const override;
    int Height() const override;
    // Of the decoded bitmap: 24 or 8 after the first drawing, 0 before.
    int BitsPerPixel() const override;

    // Reads all bytes and parses the header (and the Exif orientation and
    // colour profile in it); decodes nothing.
    void LoadFromStream(QIODevice& stream) override;
    std::unique_ptr<TGraphic> Clone() const override;
    // Decodes now unless the cache holds the pixels; the first call raises a
    // decoding error, later calls return what the decoding left without raising.
    TBitmapImagePtr PixelsForDrawing() override;

    const TJPEGDataPtr& Data() const { return data_; }
    // Whether this image has had its first drawing.
    bool IsDecoded() const { return drawn_; }
    // The first drawing has its pixels, decoded elsewhere (outcome known):
    // from now on the image reports the decoded size, and the first call
    // raises a decoding error.
    void NoteDrawn();

private:
    TJPEGDataPtr data_;
    bool drawn_ = false;
};
