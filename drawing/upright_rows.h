#pragma once
// A camera picture's rows, as the decoder gives them (top row first, as
// stored), turned upright by its Exif orientation on the way: into a whole
// upright bitmap, or into a scaled part of the upright picture without one.
// Turning is lossless, so the upright picture holds exactly the decoded
// pixels; for orientations 5 to 8 a stored row becomes an upright column.

#include <QImage>
#include <QRect>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "drawing/bitmap_data.h"

class TRowScaler;

// Where upright pixel (x, y) of a picture stored `stored` large comes from.
class TUprightMap {
public:
    TUprightMap(QSize stored, int orientation);
    QSize Upright() const;
    bool SwapsSides() const { return swaps_; }
    // The stored row shown at upright column x (sides swapped) or row y (not).
    int StoredRowOfLine(int line) const { return mirrorRows_ ? stored_.height() - 1 - line : line; }
    // The stored column shown at position `along` of such an upright line.
    int StoredColumnAlong(int along) const { return mirrorColumns_ ? stored_.width() - 1 - along : along; }

private:
    QSize stored_;
    bool swaps_;
    bool mirrorRows_;     // stored rows are met bottom first
    bool mirrorColumns_;  // stored columns are met right first
};

// The frame of the upright picture: the stored frame's depth and palette
// with its sides swapped where the orientation turns it by a quarter.
TBitmapImage UprightFrame(const TBitmapImage& stored, int orientation);

// Writes stored rows into the pixels of the upright picture: `pixels` points
// at its top row, `stride` bytes apart, each pixel bytesPerPixel bytes (1 or 3).
// A quarter turn makes each stored row an upright column; those rows are
// gathered in bands of a few and written a band at a time, so that every
// upright row gets a run of pixels at once rather than one pixel per row,
// which would cost more than the decoding.
class TUprightWriter {
public:
    TUprightWriter(QSize stored, int orientation, int bytesPerPixel, std::uint8_t* pixels, std::size_t stride);
    // Stored row y (stored width x bytesPerPixel bytes) goes to its upright
    // place: at once, or with its band, which is written when full, at the
    // last stored row or by Flush.
    void Put(int y, const std::uint8_t* row);
    void Flush();

private:
    static constexpr int kBand = 16;

    TUprightMap map_;
    QSize stored_;
    int bytes_;
    std::size_t rowBytes_;
    std::uint8_t* pixels_;
    std::size_t stride_;
    std::vector<std::uint8_t> band_;  // up to kBand stored rows of a quarter turn
    int bandFirst_ = 0;               // the stored row in its first place
    int bandRows_ = 0;
};

// Builds what StretchPart gives over the upright picture from the stored rows
// as they arrive, top row first, so that no whole bitmap is needed: each
// stored row fills the target rows (or, turned by a quarter, the target
// columns) that show it and is then no longer needed.
class TUprightScaler {
public:
    // frame: the stored picture's size, depth (8 or 24 bits) and palette, its
    // pixels not read. out: a 32-bit RGB image of area's size, area lying
    // inside the upright picture scaled to size. Anything else leaves out untouched.
    TUprightScaler(const TBitmapImage& frame, int orientation, QSize size, const QRect& area, QImage& out);
    ~TUprightScaler();
    TUprightScaler(const TUprightScaler&) = delete;
    TUprightScaler& operator=(const TUprightScaler&) = delete;

    // Stored row y (frame.stride bytes) has arrived; rows come in order.
    void Feed(int y, const std::uint8_t* row);
    // The next stored row the target shows (frame.height when all are filled).
    int NextSourceRow() const;
    // The rows that never arrived show what an all-zero row shows.
    void FinishWithZeroRows();

private:
    void FillLines(const std::uint8_t* row, int y);

    const TBitmapImage& frame_;
    QImage& out_;
    std::unique_ptr<TRowScaler> asStored_;  // orientation 1: the plain scaler
    bool ready_ = false;
    bool linesAreColumns_ = false;     // turned by a quarter: each stored row fills target columns
    std::vector<int> lineRows_;        // per target line (row, or column), the stored row it shows
    std::vector<int> order_;           // target lines by their stored row, ascending
    std::vector<int> alongColumns_;    // per position along a line, the stored column
    std::size_t next_ = 0;             // in order_: the next line to fill
    std::vector<QRgb> palette_;        // 256 entries, black beyond the frame's palette
    std::vector<QRgb> line_;           // one line's pixels
};
