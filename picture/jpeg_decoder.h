#pragma once
// JPEG decoding through libjpeg from bytes held in memory.
//
// Fatal libjpeg errors are raised as EJPEG "JPEG エラー #%d" carrying libjpeg's
// message code; warnings are ignored, so a truncated file decodes to what the
// library makes of it. Bytes that cannot be read fail the decoding with
// libjpeg's read error (JERR_FILE_READ): never a picture cut short.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "drawing/bitmap_data.h"

class TDecodeMemory;

// The pixel depth every JPEG image of the run is decoded to.
enum class TJPEGPixelFormat {
    jf24Bit,  // colour as 24-bit BGR, grey quantised to 236 levels in 8 bits
    jf8Bit,   // every picture quantised to 236 colours in 8 bits
};

TJPEGPixelFormat JPEGPixelFormat();
void SetJPEGPixelFormat(TJPEGPixelFormat format);
// 8 bits when the primary screen has at most 8 bits per pixel, else 24 bits.
// Read once at start-up; needs a QGuiApplication.
void ReadJPEGPixelFormatFromScreen();

// A piece of a file's bytes: data[0 .. size), or a failed read.
struct TJPEGPiece {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    bool failed = false;  // the bytes could not be read (a card pulled out, a failing disk)
};

// Where the decoder reads a file's bytes from, a piece at a time.
class TJPEGInput {
public:
    virtual ~TJPEGInput() = default;
    // The bytes from offset on: at least one unless the data ends there or
    // cannot be read (then failed is set); valid until the next call. Never
    // raises (the decoder calls it from inside libjpeg).
    virtual TJPEGPiece ReadAt(std::uint64_t offset) = 0;
    // Whether the bytes are still those loaded: false for a file deleted,
    // replaced or written to since, whose reads may mix two contents.
    virtual bool Intact() const { return true; }
};

// Bytes held in memory, handed over a few kilobytes at a time.
class TJPEGMemoryInput : public TJPEGInput {
public:
    TJPEGMemoryInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    TJPEGPiece ReadAt(std::uint64_t offset) override;

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

struct TJPEGSize {
    int width = 0;   // of the frame, as stored
    int height = 0;
    int orientation = 1;  // of the first Exif block (see exif_orientation.h); 1 without one
    int components = 0;   // 1 grey, 3 colour, 4 CMYK
    QByteArray iccProfile;  // the embedded ICC profile (colour/icc_chunks.h); empty without a whole one
    bool exifAdobeRgb = false;  // the Exif block says Adobe RGB (1998) (exif_orientation.h)
};

// Reads the header of a JPEG file (an image must be present) and returns the
// frame size, the Exif orientation and the embedded ICC profile, which come
// from the header's own bytes.
TJPEGSize ReadJPEGHeader(const std::uint8_t* data, std::size_t size);
TJPEGSize ReadJPEGHeader(TJPEGInput& input);

// Takes a picture's rows as the decoder produces them, top row first.
class TJPEGRowSink {
public:
    virtual ~TJPEGRowSink() = default;
    // The output's size, depth and palette (frame holds no pixels); once, before any row.
    virtual void Begin(const TBitmapImage& frame) = 0;
    // Where row y is to be written: frame.stride bytes.
    virtual std::uint8_t* RowBuffer(int y) = 0;
    // Row y has been written.
    virtual void RowDone(int y) = 0;
    // Asked between rows; true ends the decoding early, without an error.
    virtual bool Cancelled() const { return false; }
    // 24-bit rows in red, green, blue order instead of the bitmap's blue, green, red.
    virtual bool WantsRgbOrder() const { return false; }
    // The first row at or after y that the sink needs (the height when none):
    // rows before it may be skipped without being delivered, where skipping
    // leaves every later row exactly as a full decoding gives it.
    virtual int NextWantedRow(int y) const { return y; }
};

// Decodes the whole picture row by row into sink, with the same settings and
// results as DecodeJPEG. On a fatal error the rows decoded before it have been
// delivered; Begin has not been called when the error came before the size was known.
// libjpeg's whole-picture arrays are drawn from allowance, when there is one
// (decode_memory.h); without, each decoding bounds its own.
void DecodeJPEGRows(const std::uint8_t* data, std::size_t size, TJPEGPixelFormat format, TJPEGRowSink& sink,
                    TDecodeMemory* allowance = nullptr);
void DecodeJPEGRows(TJPEGInput& input, TJPEGPixelFormat format, TJPEGRowSink& sink,
                    TDecodeMemory* allowance = nullptr);

// Decodes the whole picture into image: 24 bits per pixel (blue, green, red) or
// 8 bits with a palette, rows stored top first. On a fatal error image keeps
// what was decoded before it: nothing, or the full size with the rows read so far.
void DecodeJPEG(const std::uint8_t* data, std::size_t size, TJPEGPixelFormat format,
                TBitmapImage& image, TDecodeMemory* allowance = nullptr);

// The message of a JPEG decoding failure: "JPEG エラー #" and libjpeg's code.
QString JPEGErrorMessage(int messageCode);
// The message of memory refused (libjpeg's out-of-memory code), made at
// start-up so that reporting a refused allocation needs no memory.
const QString& JPEGOutOfMemoryMessage();
// Raises EJPEG for a libjpeg message code.
[[noreturn]] void RaiseJPEGError(int messageCode);
// Raises EJPEG with libjpeg's code for a picture too big to handle.
[[noreturn]] void RaiseJPEGImageTooBig();
