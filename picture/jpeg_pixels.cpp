#include "picture/jpeg_pixels.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <vector>

#include "colour/colour_transforms.h"
#include "picture/exif_orientation.h"
#include "picture/jpeg_colour.h"
#include "drawing/stretch_draw.h"
#include "drawing/upright_rows.h"
#include "errors/exceptions.h"

extern "C" {
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
}

namespace {

// A file gone or written to since it was loaded may hold a mix of two
// contents: its picture fails as a broken file does.
[[noreturn]] void RaiseFileChanged() {
    RaiseJPEGError(JERR_FILE_READ);
}

// Hands the sink the frame in the colours the picture is shown in.
class TShownColoursSink : public TJPEGRowSink {
public:
    TShownColoursSink(TJPEGRowSink& sink, const TJPEGData& data, TColourTransforms* transforms)
        : sink_(sink), data_(data), transforms_(transforms) {}
    void Begin(const TBitmapImage& frame) override {
        sink_.Begin(data_.asStored ? frame : ShownFrame(frame, data_.profile, transforms_));
    }
    std::uint8_t* RowBuffer(int y) override { return sink_.RowBuffer(y); }
    void RowDone(int y) override { sink_.RowDone(y); }
    bool Cancelled() const override { return sink_.Cancelled(); }
    bool WantsRgbOrder() const override { return sink_.WantsRgbOrder(); }
    int NextWantedRow(int y) const override { return sink_.NextWantedRow(y); }

private:
    TJPEGRowSink& sink_;
    const TJPEGData& data_;
    TColourTransforms* transforms_;
};

// Decodes the picture's bytes as they were loaded from input, or raises.
void DecodeData(const TJPEGData& data, TJPEGInput& input, TJPEGPixelFormat format, TJPEGRowSink& sink,
                const TDecodeContext& context = {}) {
    if (!input.Intact())
        RaiseFileChanged();
    TShownColoursSink shown(sink, data, context.colours);
    DecodeJPEGRows(input, format, shown, context.allowance);
    if (!input.Intact())
        RaiseFileChanged();
}

void DecodeData(const TJPEGData& data, TJPEGPixelFormat format, TJPEGRowSink& sink) {
    DecodeData(data, *data.source.NewInput(), format, sink);
}

bool IsCancelled(const TCancelled& cancelled) {
    return cancelled && cancelled();
}

// Whoever asks whether to stop may change their mind (a request withdrawn,
// then made again); one decoding asks many times. Once it has been told to
// stop it stays stopped, so that what it made is never taken for a whole
// picture: a request that came back gets a decoding of its own.
class TStopLatch {
public:
    explicit TStopLatch(const TCancelled& cancelled) : cancelled_(cancelled) {}
    TCancelled Asker() {
        if (!cancelled_)
            return {};
        return [this] { return stopped_ || (stopped_ = cancelled_()); };
    }

private:
    const TCancelled& cancelled_;
    bool stopped_ = false;
};

// An RGB image of w x h in memory asked for in huge pages where the system
// offers them: a whole picture is written once, and faulting it in 4 KiB at a
// time costs as much as a good part of its decoding.
QImage NewRgbImage(int width, int height) {
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    const std::size_t stride = (std::size_t(width) * 3 + 3) / 4 * 4;
    const std::size_t bytes = stride * std::size_t(height);
    if (width <= 0 || height <= 0 || stride > std::size_t(INT32_MAX) || bytes / stride != std::size_t(height))
        return QImage(width, height, QImage::Format_RGB888);
    void* memory = std::aligned_alloc(kHugePage, (bytes + kHugePage - 1) / kHugePage * kHugePage);
    if (!memory)
        return {};
    ::madvise(memory, bytes, MADV_HUGEPAGE);
    QImage image(static_cast<uchar*>(memory), width, height, static_cast<qsizetype>(stride), QImage::Format_RGB888,
                 [](void* info) { std::free(info); }, memory);
    if (image.isNull())
        std::free(memory);
    return image;
}

// One row of palette indexes as RGB; an index past the palette is black.
void ExpandPaletteRow(const TBitmapImage& frame, const std::uint8_t* indexes, std::uint8_t* out) {
    for (int x = 0; x < frame.width; ++x, out += 3) {
        const std::size_t index = indexes[x];
        const QRgb colour = index < frame.palette.size() ? frame.palette[index] : qRgb(0, 0, 0);
        out[0] = static_cast<std::uint8_t>(qRed(colour));
        out[1] = static_cast<std::uint8_t>(qGreen(colour));
        out[2] = static_cast<std::uint8_t>(qBlue(colour));
    }
}

// Rows into upright RGB rows: 24-bit rows as stored are decoded in place,
// palette rows and rows to be turned go through a row buffer.
class TRgbSink : public TJPEGRowSink {
public:
    explicit TRgbSink(int orientation) : orientation_(orientation) {}
    void Begin(const TBitmapImage& frame) override {
        frame_ = frame;
        const TBitmapImage upright = UprightFrame(frame, orientation_);
        image_ = NewRgbImage(upright.width, upright.height);
        if (image_.isNull())
            RaiseJPEGImageTooBig();
        if (frame.bitsPerPixel == 8)
            row_.assign(frame.stride, 0);
        if (orientation_ != kOrientationAsStored) {
            rgb_.assign(std::size_t(frame.width) * 3, 0);
            turn_ = std::make_unique<TUprightWriter>(QSize(frame.width, frame.height), orientation_, 3,
                                                     image_.bits(), static_cast<std::size_t>(image_.bytesPerLine()));
        }
    }
    std::uint8_t* RowBuffer(int y) override {
        return !row_.empty() ? row_.data() : turn_ ? rgb_.data() : image_.scanLine(y);
    }
    bool WantsRgbOrder() const override { return true; }
    void RowDone(int y) override {
        std::uint8_t* rgb = turn_ ? rgb_.data() : image_.scanLine(y);
        if (!row_.empty())
            ExpandPaletteRow(frame_, row_.data(), rgb);
        else if (frame_.drawnThrough)
            frame_.drawnThrough->ConvertRgb24(rgb, static_cast<std::size_t>(frame_.width));
        if (turn_)
            turn_->Put(y, rgb);
    }
    QImage image_;
    TBitmapImage frame_;

private:
    int orientation_;
    std::vector<std::uint8_t> row_;
    std::vector<std::uint8_t> rgb_;
    std::unique_ptr<TUprightWriter> turn_;
};

// Rows through one reused row buffer, handed over as RGB.
class TRgbRowsSink : public TJPEGRowSink {
public:
    explicit TRgbRowsSink(TRgbRows& rows) : rows_(rows) {}
    void Begin(const TBitmapImage& frame) override {
        frame_ = frame;
        row_.assign(frame.stride, 0);
        if (frame.bitsPerPixel == 8)
            rgb_.assign(std::size_t(frame.width) * 3, 0);
        rows_.Begin(frame.width, frame.height, frame.bitsPerPixel);
    }
    // 24-bit rows go straight where the taker wants them, when it says.
    std::uint8_t* RowBuffer(int) override {
        std::uint8_t* place = rgb_.empty() ? rows_.NextRow() : nullptr;
        current_ = place ? place : row_.data();
        return current_;
    }
    bool WantsRgbOrder() const override { return true; }
    bool Cancelled() const override { return rows_.Stopped(); }
    void RowDone(int) override {
        if (rgb_.empty() && frame_.drawnThrough)
            frame_.drawnThrough->ConvertRgb24(current_, static_cast<std::size_t>(frame_.width));
        if (rgb_.empty())
            return rows_.Row(current_);
        ExpandPaletteRow(frame_, row_.data(), rgb_.data());
        rows_.Row(rgb_.data());
    }

private:
    TRgbRows& rows_;
    TBitmapImage frame_;
    std::vector<std::uint8_t> row_;
    std::vector<std::uint8_t> rgb_;
    std::uint8_t* current_ = nullptr;
};

const TBitmapImagePtr kNoPixels = std::make_shared<const TBitmapImage>();

// The message of the exception being handled.
QString CurrentErrorMessage() {
    try {
        throw;
    } catch (const Exception& error) {
        return error.Message();
    } catch (const std::bad_alloc&) {
        return JPEGOutOfMemoryMessage();
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return JPEGOutOfMemoryMessage();
    }
}

// Whether the exception being handled is a failure of the moment rather than
// of the file's data: memory refused (ours or libjpeg's), or a read that failed.
bool FailsForTheMoment() {
    static const QString readError = JPEGErrorMessage(JERR_FILE_READ);
    try {
        throw;
    } catch (const Exception& error) {
        return error.Message() == JPEGOutOfMemoryMessage() || error.Message() == readError;
    } catch (...) {
        return true;
    }
}

// Runs a decoding from input and records its outcome, unless it was
// cancelled; the frame is what the sink's Begin was given. False when the file
// is gone or changed under the decoding: then nothing it gave may be shown,
// and the picture keeps the size it had (none when it had none), so that
// what is drawn of it stays.
template <typename Decode>
bool DecodeRecording(const TJPEGData& data, const TJPEGInput& input, TJPEGPixelFormat format,
                     const TBitmapImage& frame, const TCancelled& cancelled, Decode decode) {
    TJPEGOutcome outcome;
    try {
        decode();
        if (IsCancelled(cancelled))
            return true;
    } catch (...) {
        outcome.failed = true;
        outcome.error = CurrentErrorMessage();
        outcome.passing = FailsForTheMoment();
    }
    outcome.known = true;
    outcome.format = format;
    const bool intact = input.Intact();
    if (intact) {
        outcome.width = frame.width;
        outcome.height = frame.height;
        outcome.bitsPerPixel = frame.bitsPerPixel;
    } else {
        const TJPEGOutcome before = data.Outcome(format);
        outcome.width = before.width;
        outcome.height = before.height;
        outcome.bitsPerPixel = before.bitsPerPixel;
        outcome.failed = true;
        outcome.passing = true;
        outcome.error = JPEGErrorMessage(JERR_FILE_READ);
    }
    data.SetOutcome(outcome);
    return intact;
}

// Rows into a whole bitmap, remembering the frame for the outcome.
// The bitmap is the upright picture: rows to be turned go through a row buffer.
class TFullSink : public TJPEGRowSink {
public:
    TFullSink(TBitmapImage& image, int orientation, const TCancelled& cancelled, TPixelStore* store)
        : image_(image), orientation_(orientation), cancelled_(cancelled), store_(store) {}
    void Begin(const TBitmapImage& stored) override {
        const TBitmapImage frame = UprightFrame(stored, orientation_);
        frame_ = frame;
        const std::size_t bytes = frame.stride * static_cast<std::size_t>(frame.height);
        image_.palette = frame.palette;
        image_.drawnThrough = frame.drawnThrough;
        image_.AllocateReusing(frame.width, frame.height, frame.bitsPerPixel, false,
                               store_ ? store_->TakeSpareBuffer(bytes) : std::vector<std::uint8_t>());
        storedHeight_ = stored.height;
        if (orientation_ != kOrientationAsStored) {
            row_.assign(stored.stride, 0);
            turn_ = std::make_unique<TUprightWriter>(QSize(stored.width, stored.height), orientation_,
                                                     stored.bitsPerPixel / 8, image_.pixels.data(), image_.stride);
        }
        allocated_ = true;
    }
    std::uint8_t* RowBuffer(int y) override { return turn_ ? row_.data() : image_.Row(y); }
    void RowDone(int y) override {
        if (turn_)
            turn_->Put(y, row_.data());
        rowsDone_ = y + 1;
    }
    bool Cancelled() const override { return IsCancelled(cancelled_); }
    const TBitmapImage& Frame() const { return frame_; }
    // Whether the memory for the pixels was had (Begin ran through).
    bool HasPixels() const { return allocated_; }
    // Rows never decoded (a failure) show as zero, as in fresh memory.
    void ClearRowsNotDone() {
        if (turn_) {
            std::fill(row_.begin(), row_.end(), std::uint8_t{0});
            for (int y = rowsDone_; y < storedHeight_; ++y)
                turn_->Put(y, row_.data());
            turn_->Flush();
            return;
        }
        for (int y = rowsDone_; y < image_.height; ++y)
            std::fill_n(image_.Row(y), image_.stride, std::uint8_t{0});
    }

private:
    TBitmapImage& image_;
    int orientation_;
    const TCancelled& cancelled_;
    TPixelStore* store_;
    TBitmapImage frame_;
    bool allocated_ = false;
    int rowsDone_ = 0;
    int storedHeight_ = 0;
    std::vector<std::uint8_t> row_;
    std::unique_ptr<TUprightWriter> turn_;
};

// Rows through one reused row buffer into the scaled part.
class TPartSink : public TJPEGRowSink {
public:
    TPartSink(int orientation, QSize size, const QRect& area, const TCancelled& cancelled)
        : orientation_(orientation), size_(size), area_(area), cancelled_(cancelled) {}
    void Begin(const TBitmapImage& frame) override {
        stored_ = frame;
        frame_ = UprightFrame(frame, orientation_);
        row_.assign(frame.stride, 0);
        out_ = QImage(area_.size(), QImage::Format_RGB32);
        if (out_.isNull() && !area_.isEmpty())
            throw std::bad_alloc();
        scaler_ = std::make_unique<TUprightScaler>(stored_, orientation_, size_, area_, out_);
    }
    std::uint8_t* RowBuffer(int) override { return row_.data(); }
    void RowDone(int y) override { scaler_->Feed(y, row_.data()); }
    int NextWantedRow(int y) const override { return std::max(y, scaler_->NextSourceRow()); }
    bool Cancelled() const override { return IsCancelled(cancelled_); }

    const TBitmapImage& Frame() const { return frame_; }
    QImage Finish() {
        if (!scaler_)
            return {};
        scaler_->FinishWithZeroRows();
        return out_;
    }

private:
    int orientation_;
    QSize size_;
    QRect area_;
    const TCancelled& cancelled_;
    TBitmapImage stored_;  // the rows as they arrive
    TBitmapImage frame_;   // the upright picture
    std::vector<std::uint8_t> row_;
    QImage out_;
    std::unique_ptr<TUprightScaler> scaler_;
};

}  // namespace

namespace {

TBitmapImagePtr KeptPixels(const TJPEGData& data, TJPEGPixelFormat format, const TDecodeContext& context) {
    return context.pixels ? context.pixels->Find(data.CacheKey(format)) : data.HeldPixels(format);
}

TBitmapImagePtr DecodeFullPixels(const TJPEGDataPtr& data, TJPEGPixelFormat format, const TCancelled& cancelled,
                                 const TDecodeContext& context) {
    TPixelStore* store = context.pixels.get();
    if (TBitmapImagePtr kept = KeptPixels(*data, format, context))
        return kept;
    const std::shared_ptr<TBitmapImage> image = store ? store->NewPixels() : std::make_shared<TBitmapImage>();
    // Read before the transform is: pixels converted for a target since
    // replaced are not kept.
    const std::uint64_t colours = context.colours ? context.colours->Generation() : 0;
    TFullSink sink(*image, data->orientation, cancelled, store);
    // Memory refused for reading is the picture's failure with its size known,
    // not a broken file: made before the recorded decoding.
    const std::unique_ptr<TJPEGInput> input = data->source.NewInput();
    const bool intact = DecodeRecording(*data, *input, format, sink.Frame(), cancelled,
                                        [&] { DecodeData(*data, *input, format, sink, context); });
    if (IsCancelled(cancelled))
        return nullptr;
    if (!sink.HasPixels() || !intact)
        return kNoPixels;  // a file changed under the decoding shows nothing of it
    sink.ClearRowsNotDone();
    if (!store) {
        data->SetHeldPixels(format, image);
        return image;
    }
    try {
        store->Put(data->CacheKey(format), image);
        data->KeptIn(context.pixels);
        if (context.colours && context.colours->Generation() != colours)
            store->Forget(data->CacheKey(format));
    } catch (const std::bad_alloc&) {
        // Not kept: the pixels are whole all the same, and decoded again when asked again.
    }
    return image;
}

QImage RenderPart(const TJPEGDataPtr& data, TJPEGPixelFormat format, QSize size, const QRect& area,
                  const TCancelled& cancelled, bool& finished, const TDecodeContext& context) {
    if (TBitmapImagePtr kept = KeptPixels(*data, format, context)) {
        finished = true;
        return StretchPartRaising(*kept, size, area);
    }
    TPartSink sink(data->orientation, size, area, cancelled);
    const std::unique_ptr<TJPEGInput> input = data->source.NewInput();  // as above
    const bool intact = DecodeRecording(*data, *input, format, sink.Frame(), cancelled,
                                        [&] { DecodeData(*data, *input, format, sink, context); });
    if (IsCancelled(cancelled))
        return {};
    finished = true;
    return intact ? sink.Finish() : QImage();
}

}  // namespace

QImage StretchPartRaising(const TBitmapImage& image, QSize size, const QRect& area) {
    QImage part = StretchPart(image, size, area);
    if (part.isNull() && !image.IsEmpty() && !image.pixels.empty() && !area.intersected(QRect(QPoint(0, 0), size)).isEmpty())
        throw std::bad_alloc();
    return part;
}

void RecordDecodingFailure(const TJPEGData& data, TJPEGPixelFormat format) noexcept {
    try {
        TJPEGOutcome outcome = data.Outcome(format);
        if (!outcome.known) {
            outcome.known = true;
            outcome.format = format;
            outcome.width = data.width;
            outcome.height = data.height;
        }
        outcome.failed = true;
        outcome.passing = true;
        outcome.error = CurrentErrorMessage();
        data.SetOutcome(outcome);
    } catch (...) {
        // Nothing more can be recorded while even that fails.
    }
}

TBitmapImagePtr JPEGFullPixels(const TJPEGDataPtr& data, TJPEGPixelFormat format, const TCancelled& cancelled,
                               const TDecodeContext& context) {
    try {
        TStopLatch stop(cancelled);
        return DecodeFullPixels(data, format, stop.Asker(), context);
    } catch (...) {
        RecordDecodingFailure(*data, format);
        return kNoPixels;
    }
}

QImage JPEGRenderPart(const TJPEGDataPtr& data, TJPEGPixelFormat format, QSize size, const QRect& area,
                      const TCancelled& cancelled, bool& finished, const TDecodeContext& context) {
    finished = false;
    try {
        TStopLatch stop(cancelled);
        return RenderPart(data, format, size, area, stop.Asker(), finished, context);
    } catch (...) {
        RecordDecodingFailure(*data, format);
        finished = true;
        return {};
    }
}

QImage JPEGRgbImage(const TJPEGData& data, TJPEGPixelFormat format, int& bitsPerPixel) {
    TRgbSink sink(data.orientation);
    DecodeData(data, format, sink);
    bitsPerPixel = sink.frame_.bitsPerPixel;
    return sink.image_;
}

void JPEGRgbRows(const TJPEGData& data, TJPEGPixelFormat format, TRgbRows& rows) {
    if (data.orientation != kOrientationAsStored) {
        // Upright rows need every stored row first.
        int bits = 0;
        const QImage image = JPEGRgbImage(data, format, bits);
        rows.Begin(image.width(), image.height(), bits);
        for (int y = 0; y < image.height() && !rows.Stopped(); ++y)
            rows.Row(image.constScanLine(y));
        return;
    }
    TRgbRowsSink sink(rows);
    DecodeData(data, format, sink);
}
