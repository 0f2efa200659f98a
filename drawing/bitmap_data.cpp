/*
 * Lays out bitmap rows and turns stored pixels of each supported depth into QRgb values. Allocate
 * rounds rows up to 4-byte multiples and sets default masks; SampleRow reads chosen columns of one
 * row, expanding palette indices or mask-packed channels; ToQImage runs SampleRow over every row
 * in blocks of columns and passes each written block through drawnThrough.
 */
#include "drawing/bitmap_data.h"

#include <algorithm>
#include <bit>
#include <numeric>

void TBitmapImage::Allocate(int w, int h, int bpp, bool rowsBottomUp) {
    width = w;
    height = h;
    bitsPerPixel = bpp;
    bottomUp = rowsBottomUp;
    stride = RowSize(w, bpp);
    pixels.assign(stride * static_cast<std::size_t>(h), 0);
    if (bpp == 16) {
        redMask = 0x7C00;
        greenMask = 0x03E0;
        blueMask = 0x001F;
    } else if (bpp == 32) {
        redMask = 0xFF0000;
        greenMask = 0x00FF00;
        blueMask = 0x0000FF;
    }
}

void TBitmapImage::AllocateReusing(int w, int h, int bpp, bool rowsBottomUp, std::vector<std::uint8_t>&& reuse) {
    // Any size mismatch falls back to a fresh zeroed allocation.
    if (reuse.size() != RowSize(w, bpp) * static_cast<std::size_t>(h)) {
        Allocate(w, h, bpp, rowsBottomUp);
        return;
    }
    Allocate(0, 0, bpp, rowsBottomUp);  // the depth's masks, no memory
    width = w;
    height = h;
    stride = RowSize(w, bpp);
    pixels = std::move(reuse);
}

namespace {

// Extracts one channel by its mask and widens it to 8 bits by repeating its bits,
// so that a full-scale value of any width becomes 255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(std::uint32_t m) : mask(m) {
        if (m) {
            shift = std::countr_zero(m);
            bits = std::popcount(m);
        }
    }

    std::uint32_t operator()(std::uint32_t pixel) const {
        if (bits == 0)
            return 0;
        std::uint32_t v = (pixel & mask) >> shift;
        // Wider channels keep their top 8 bits: a 10-bit channel is shifted right by 2.
        if (bits >= 8)
            return v >> (bits - 8);
        std::uint32_t out = 0;
        int filled = 0;
        // Repeating the bits: a 5-bit 22 (10110) becomes 1011010110 over 10 bits, shifted right by
        // 2 to 10110101, 181; a full-scale 31 gives 255.
        while (filled < 8) {
            out = (out << bits) | v;
            filled += bits;
        }
        return out >> (filled - 8);
    }
};

QRgb PaletteEntry(const TBitmapImage& image, unsigned index) {
    return index < image.palette.size() ? (image.palette[index] | 0xFF000000u) : qRgb(0, 0, 0);
}

}  // namespace

void SampleRow(const TBitmapImage& image, int y, const int* xs, int count, QRgb* out) {
    const std::uint8_t* row = image.Row(y);
    switch (image.bitsPerPixel) {
    case 1:
        for (int i = 0; i < count; ++i) {
            const int x = xs[i];
            // The leftmost pixel sits in a byte's top bit: x = 10 reads byte 1, bit 5 from the
            // bottom.
            out[i] = PaletteEntry(image, (row[x >> 3] >> (7 - (x & 7))) & 1);
        }
        break;
    case 4:
        for (int i = 0; i < count; ++i) {
            const int x = xs[i];
            // Even columns are in the high nibble, odd ones in the low.
            out[i] = PaletteEntry(image, (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4));
        }
        break;
    case 8:
        for (int i = 0; i < count; ++i)
            out[i] = PaletteEntry(image, row[xs[i]]);
        break;
    case 16: {
        const Channel r(image.redMask), g(image.greenMask), b(image.blueMask);
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* p = row + 2 * static_cast<std::size_t>(xs[i]);
            // Pixels are read little-endian byte by byte and then split by the masks; with the
            // default 5-5-5 masks, 0x7FFF gives white.
            const std::uint32_t v = p[0] | (p[1] << 8);
            out[i] = qRgb(r(v), g(v), b(v));
        }
        break;
    }
    case 24:
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* p = row + 3 * static_cast<std::size_t>(xs[i]);
            // 24-bit pixels are stored blue, green, red.
            out[i] = qRgb(p[2], p[1], p[0]);
        }
        break;
    case 32: {
        const Channel r(image.redMask), g(image.greenMask), b(image.blueMask);
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* p = row + 4 * static_cast<std::size_t>(xs[i]);
            const std::uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
            out[i] = qRgb(r(v), g(v), b(v));
        }
        break;
    }
    default:
        std::fill(out, out + count, qRgb(0, 0, 0));
    }
}

QImage ToQImage(const TBitmapImage& image) {
    if (image.IsEmpty())
        return {};
    QImage result(image.width, image.height, QImage::Format_RGB32);
    if (result.isNull())  // too big for one image in memory
        return {};
    // Columns in blocks, so a very wide picture needs no column table of its width.
    constexpr int kBlock = 4096;
    // The table holds at most 4096 columns, refilled per block: a width of 5000 gives columns 0 to
    // 4095, then 4096 to 4999 with count 904.
    std::vector<int> xs(static_cast<std::size_t>(std::min(image.width, kBlock)));
    for (int x0 = 0; x0 < image.width; x0 += kBlock) {
        const int count = std::min(kBlock, image.width - x0);
        std::iota(xs.begin(), xs.begin() + count, x0);
        for (int y = 0; y < image.height; ++y) {
            QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(y)) + x0;
            SampleRow(image, y, xs.data(), count, out);
            // The conversion works in place on just the count pixels this block wrote into the
            // scan line.
            if (image.drawnThrough)
                image.drawnThrough->Convert(out, static_cast<std::size_t>(count));
        }
    }
    return result;
}
