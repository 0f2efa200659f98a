#include "drawing/upright_rows.h"

#include <algorithm>
#include <cstring>

#include "drawing/orientation.h"
#include "drawing/stretch_draw.h"

// Upright pixel (x, y) shows stored pixel (a, b), where (a, b) is (x, y), or
// (y, x) for the quarter turns, each of them counted from the far side where
// the orientation mirrors it:
//   1 as stored      2 columns mirrored   3 turned half     4 rows mirrored
//   5 transposed     6 turned right       7 transverse      8 turned left
TUprightMap::TUprightMap(QSize stored, int orientation)
    : stored_(stored),
      swaps_(OrientationSwapsSides(orientation)),
      mirrorRows_(orientation == 3 || orientation == 4 || orientation == 6 || orientation == 7),
      mirrorColumns_(orientation == 2 || orientation == 3 || orientation == 7 || orientation == 8) {}

QSize TUprightMap::Upright() const {
    return swaps_ ? stored_.transposed() : stored_;
}

TBitmapImage UprightFrame(const TBitmapImage& stored, int orientation) {
    TBitmapImage frame = stored;
    if (OrientationSwapsSides(orientation)) {
        std::swap(frame.width, frame.height);
        frame.stride = TBitmapImage::RowSize(frame.width, frame.bitsPerPixel);
    }
    return frame;
}

// ---- whole rows into the upright picture ----------------------------------

TUprightWriter::TUprightWriter(QSize stored, int orientation, int bytesPerPixel, std::uint8_t* pixels,
                               std::size_t stride)
    : map_(stored, orientation),
      stored_(stored),
      bytes_(bytesPerPixel),
      rowBytes_(static_cast<std::size_t>(bytesPerPixel) * static_cast<std::size_t>(std::max(stored.width(), 0))),
      pixels_(pixels),
      stride_(stride) {
    if (map_.SwapsSides())
        band_.resize(rowBytes_ * kBand);
}

namespace {

// One pixel of B bytes: a copy of known size, which the compiler inlines.
template <int B>
inline void CopyPixel(std::uint8_t* to, const std::uint8_t* from) {
    std::memcpy(to, from, B);
}

template <int B>
void MirrorRow(std::uint8_t* target, const std::uint8_t* row, int width) {
    std::uint8_t* out = target + B * static_cast<std::size_t>(width);
    for (int x = 0; x < width; ++x) {
        out -= B;
        CopyPixel<B>(out, row + B * static_cast<std::size_t>(x));
    }
}

// The band's rows (rowBytes apart) as runs of `rows` pixels: stored column x
// goes to the run at first + x * step, band row k to place k of it, or to
// place rows - 1 - k when reversed.
template <int B>
void WriteBand(const std::uint8_t* band, std::size_t rowBytes, int rows, int width, std::uint8_t* first,
               std::ptrdiff_t step, bool reversed) {
    for (int x = 0; x < width; ++x, first += step) {
        const std::uint8_t* source = band + B * static_cast<std::size_t>(x);
        for (int k = 0; k < rows; ++k) {
            const int place = reversed ? rows - 1 - k : k;
            CopyPixel<B>(first + B * static_cast<std::size_t>(place), source + rowBytes * static_cast<std::size_t>(k));
        }
    }
}

}  // namespace

// Each mapping is its own inverse on its side: stored row y is upright line
// StoredRowOfLine(y), stored column x lands at StoredColumnAlong(x) on it.
void TUprightWriter::Put(int y, const std::uint8_t* row) {
    const int width = stored_.width();
    if (!map_.SwapsSides()) {
        std::uint8_t* target = pixels_ + stride_ * static_cast<std::size_t>(map_.StoredRowOfLine(y));
        if (map_.StoredColumnAlong(0) == 0)
            std::memcpy(target, row, rowBytes_);
        else if (bytes_ == 3)
            MirrorRow<3>(target, row, width);
        else
            MirrorRow<1>(target, row, width);
        return;
    }
    if (bandRows_ > 0 && y != bandFirst_ + bandRows_)
        Flush();
    if (bandRows_ == 0)
        bandFirst_ = y;
    std::memcpy(band_.data() + rowBytes_ * static_cast<std::size_t>(bandRows_), row, rowBytes_);
    ++bandRows_;
    if (bandRows_ == kBand || y == stored_.height() - 1)
        Flush();
}

// The band's rows are neighbouring upright columns, left to right or right
// to left: each stored column becomes one run of pixels in an upright row.
void TUprightWriter::Flush() {
    if (bandRows_ == 0)
        return;
    const int rows = bandRows_;
    bandRows_ = 0;
    const int width = stored_.width();
    if (width <= 0)
        return;
    const int firstLine = map_.StoredRowOfLine(bandFirst_);
    const int lastLine = map_.StoredRowOfLine(bandFirst_ + rows - 1);
    const auto bytes = static_cast<std::size_t>(bytes_);
    const int firstAlong = map_.StoredColumnAlong(0);
    std::uint8_t* first = pixels_ + bytes * static_cast<std::size_t>(std::min(firstLine, lastLine)) +
                          stride_ * static_cast<std::size_t>(firstAlong);
    const auto step = static_cast<std::ptrdiff_t>(stride_) * (firstAlong == 0 ? 1 : -1);
    if (bytes_ == 3)
        WriteBand<3>(band_.data(), rowBytes_, rows, width, first, step, lastLine < firstLine);
    else
        WriteBand<1>(band_.data(), rowBytes_, rows, width, first, step, lastLine < firstLine);
}

// ---- rows into a scaled part of the upright picture -------------------------

TUprightScaler::TUprightScaler(const TBitmapImage& frame, int orientation, QSize size, const QRect& area,
                               QImage& out)
    : frame_(frame), out_(out) {
    if (orientation == kOrientationAsStored || orientation < 1 || orientation > 8) {
        asStored_ = std::make_unique<TRowScaler>(frame, size, area, out);
        return;
    }
    const int bits = frame.bitsPerPixel;
    if (frame.IsEmpty() || size.isEmpty() || area.isEmpty() || out.size() != area.size() ||
        out.format() != QImage::Format_RGB32 || (bits != 8 && bits != 24))
        return;
    const TUprightMap map(QSize(frame.width, frame.height), orientation);
    const QSize upright = map.Upright();
    const std::vector<int> columns = StretchSourceMap(area.x(), area.width(), upright.width(), size.width());
    const std::vector<int> rows = StretchSourceMap(area.y(), area.height(), upright.height(), size.height());
    linesAreColumns_ = map.SwapsSides();
    const std::vector<int>& lines = linesAreColumns_ ? columns : rows;
    const std::vector<int>& along = linesAreColumns_ ? rows : columns;
    lineRows_.reserve(lines.size());
    for (int line : lines)
        lineRows_.push_back(map.StoredRowOfLine(line));
    alongColumns_.reserve(along.size());
    for (int a : along)
        alongColumns_.push_back(map.StoredColumnAlong(a));
    order_.resize(lineRows_.size());
    for (std::size_t i = 0; i < order_.size(); ++i)
        order_[i] = static_cast<int>(i);
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) { return lineRows_[a] < lineRows_[b]; });
    palette_.assign(256, qRgb(0, 0, 0));
    for (std::size_t i = 0; i < std::min<std::size_t>(256, frame.palette.size()); ++i)
        palette_[i] = frame.palette[i] | 0xFF000000u;
    line_.resize(alongColumns_.size());
    ready_ = true;
}

TUprightScaler::~TUprightScaler() = default;

void TUprightScaler::FillLines(const std::uint8_t* row, int y) {
    if (frame_.bitsPerPixel == 24) {
        for (std::size_t i = 0; i < alongColumns_.size(); ++i) {
            const std::uint8_t* p = row + 3 * static_cast<std::size_t>(alongColumns_[i]);
            line_[i] = qRgb(p[2], p[1], p[0]);
        }
    } else {
        for (std::size_t i = 0; i < alongColumns_.size(); ++i)
            line_[i] = palette_[row[alongColumns_[i]]];
    }
    if (frame_.drawnThrough)
        frame_.drawnThrough->Convert(line_.data(), line_.size());
    for (; next_ < order_.size() && lineRows_[order_[next_]] == y; ++next_) {
        const int line = order_[next_];
        if (!linesAreColumns_) {
            std::memcpy(out_.scanLine(line), line_.data(), line_.size() * sizeof(QRgb));
            continue;
        }
        for (std::size_t j = 0; j < line_.size(); ++j)
            reinterpret_cast<QRgb*>(out_.scanLine(static_cast<int>(j)))[line] = line_[j];
    }
}

void TUprightScaler::Feed(int y, const std::uint8_t* row) {
    if (asStored_)
        return asStored_->Feed(y, row);
    if (ready_ && next_ < order_.size() && lineRows_[order_[next_]] == y)
        FillLines(row, y);
}

int TUprightScaler::NextSourceRow() const {
    if (asStored_)
        return asStored_->NextSourceRow();
    return ready_ && next_ < order_.size() ? lineRows_[order_[next_]] : frame_.height;
}

void TUprightScaler::FinishWithZeroRows() {
    if (asStored_)
        return asStored_->FinishWithZeroRows();
    if (!ready_)
        return;
    const std::vector<std::uint8_t> zeros(frame_.stride, 0);
    while (next_ < order_.size())
        FillLines(zeros.data(), lineRows_[order_[next_]]);
}
