#include "picture/jpeg_decoder.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <cstdio>  // jpeglib.h needs FILE
#include <vector>

#include "colour/icc_chunks.h"
#include "errors/exceptions.h"
#include "picture/decode_memory.h"
#include "picture/exif_orientation.h"

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

namespace {

TJPEGPixelFormat pixelFormat = TJPEGPixelFormat::jf24Bit;

constexpr std::size_t kFillSize = 4096;
constexpr JOCTET kFakeEndOfImage[2] = {0xFF, JPEG_EOI};
constexpr int kQuantisedColours = 236;
// A legitimate progressive file has a few dozen scans at most; thousands of tiny
// scans only make each decode crawl over the whole picture again and again.
constexpr int kMaxScans = 1000;

struct ErrorManager {
    jpeg_error_mgr pub;  // first member: libjpeg sees only this part
    std::jmp_buf jump;
};

struct InputSource {
    jpeg_source_mgr pub;  // first member
    TJPEGInput* input;
    std::uint64_t position;  // first byte not yet handed to the decoder
};

// Everything one decoder run needs, kept in plain C structs: a fatal error
// longjmps back across the steps below, so nothing here may need a destructor.
struct Session {
    jpeg_decompress_struct cinfo;
    ErrorManager error;
    InputSource source;
    jpeg_progress_mgr progress;
    TJPEGPixelFormat format;
    TJPEGRowSink* sink;    // takes the rows being decoded
    int width;             // output pixels per row
    JSAMPLE* cmykRow;      // one four-component row, converted after each read
    bool invertedCmyk;     // Adobe files store CMYK with 0 meaning full ink
    bool rgbOrder;         // 24-bit rows as red, green, blue
    bool mayskip;          // rows the sink does not want may be skipped
    bool sawExif;          // the first Exif block has been read; later ones are skipped
    int orientation;       // what that block says, 0 when there was none
    bool exifAdobeRgb;     // and whether it says Adobe RGB (1998)
    TIccChunks* iccChunks; // where the header's ICC profile chunks go; null: skipped
    JOCTET* segment;       // one APP2 segment, read while the header is
    // The whole-picture arrays libjpeg was asked for, what of them is drawn
    // from the shared allowance, and the memory manager's own methods.
    std::uint64_t arrayBytes;
    std::uint64_t drawnBytes;
    TDecodeMemory* allowance;  // null: this decoding's arrays are bounded on their own
    jvirt_sarray_ptr (*requestSampleArray)(j_common_ptr, int, boolean, JDIMENSION, JDIMENSION, JDIMENSION);
    jvirt_barray_ptr (*requestBlockArray)(j_common_ptr, int, boolean, JDIMENSION, JDIMENSION, JDIMENSION);
    void (*realizeArrays)(j_common_ptr);
};

// libjpeg hands its callbacks the decompressor, the session's first member.
Session& SessionOf(j_common_ptr cinfo) {
    return *reinterpret_cast<Session*>(cinfo);
}

// ---- libjpeg callbacks -----------------------------------------------------

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void IgnoreMessage(j_common_ptr, int) {}
void IgnoreOutput(j_common_ptr) {}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
    auto* source = reinterpret_cast<InputSource*>(cinfo->src);
    const TJPEGPiece piece = source->input->ReadAt(source->position);
    if (piece.failed)
        ERREXIT(cinfo, JERR_FILE_READ);
    if (piece.size > 0) {
        source->pub.next_input_byte = piece.data;
        source->pub.bytes_in_buffer = piece.size;
        source->position += piece.size;
        return TRUE;
    }
    if (source->position == 0)
        ERREXIT(cinfo, JERR_INPUT_EMPTY);
    // Out of data: end the picture here and let the decoder fill the rest.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->pub.next_input_byte = kFakeEndOfImage;
    source->pub.bytes_in_buffer = sizeof kFakeEndOfImage;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0)
        return;
    auto* source = reinterpret_cast<InputSource*>(cinfo->src);
    auto skip = static_cast<std::size_t>(count);
    if (skip <= source->pub.bytes_in_buffer) {
        source->pub.next_input_byte += skip;
        source->pub.bytes_in_buffer -= skip;
        return;
    }
    // Past the buffer: jump ahead instead of reading piece after piece (past
    // the end, the next read finds no more data).
    skip -= source->pub.bytes_in_buffer;
    source->pub.bytes_in_buffer = 0;
    source->position += skip;
}

// The arrays are only counted when asked for; their memory comes all at once,
// when libjpeg realises them, and is drawn from the shared allowance first.
jvirt_sarray_ptr RequestSampleArray(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION samplesPerRow,
                                    JDIMENSION rows, JDIMENSION maxAccess) {
    Session& s = SessionOf(cinfo);
    s.arrayBytes += std::uint64_t{samplesPerRow} * rows * sizeof(JSAMPLE);
    return s.requestSampleArray(cinfo, pool, preZero, samplesPerRow, rows, maxAccess);
}

jvirt_barray_ptr RequestBlockArray(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                   JDIMENSION rows, JDIMENSION maxAccess) {
    Session& s = SessionOf(cinfo);
    s.arrayBytes += std::uint64_t{blocksPerRow} * rows * sizeof(JBLOCK);
    return s.requestBlockArray(cinfo, pool, preZero, blocksPerRow, rows, maxAccess);
}

void RealizeArrays(j_common_ptr cinfo) {
    Session& s = SessionOf(cinfo);
    // Arrays beyond the allowance fail in libjpeg at once (there is no backing
    // store); they need not wait for the others first.
    if (s.allowance && s.arrayBytes > s.drawnBytes && s.arrayBytes <= s.allowance->Limit())
        s.drawnBytes += s.allowance->Draw(s.arrayBytes - s.drawnBytes);
    s.realizeArrays(cinfo);
}

void MonitorProgress(j_common_ptr cinfo) {
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        ERREXIT(cinfo, JERR_IMAGE_TOO_BIG);
}

// The next byte of the data, as libjpeg's own marker readers take it: the
// memory source never suspends (past the end it hands out an end marker).
JOCTET NextByte(j_decompress_ptr cinfo) {
    jpeg_source_mgr& source = *cinfo->src;
    if (source.bytes_in_buffer == 0)
        source.fill_input_buffer(cinfo);
    --source.bytes_in_buffer;
    return *source.next_input_byte++;
}

// Copies count bytes of the data into out.
void ReadBytes(j_decompress_ptr cinfo, JOCTET* out, std::size_t count) {
    jpeg_source_mgr& source = *cinfo->src;
    while (count > 0) {
        if (source.bytes_in_buffer == 0)
            source.fill_input_buffer(cinfo);
        const std::size_t chunk = std::min(count, source.bytes_in_buffer);
        std::memcpy(out, source.next_input_byte, chunk);
        source.next_input_byte += chunk;
        source.bytes_in_buffer -= chunk;
        out += chunk;
        count -= chunk;
    }
}

// APP1 segments while the header is read: the first Exif block is read for
// its orientation (one segment, at most 64 KiB, of the header's own bytes);
// every other segment is skipped as libjpeg skips it.
boolean ReadApp1(j_decompress_ptr cinfo) {
    Session& s = SessionOf(reinterpret_cast<j_common_ptr>(cinfo));
    const unsigned high = NextByte(cinfo);
    const unsigned length = high << 8 | NextByte(cinfo);
    std::size_t rest = length > 2 ? length - 2 : 0;
    constexpr std::size_t kIdentifier = 6;  // "Exif\0\0"
    if (!s.sawExif && rest >= kIdentifier) {
        JOCTET identifier[kIdentifier];
        ReadBytes(cinfo, identifier, kIdentifier);
        rest -= kIdentifier;
        if (IsExifSegment(identifier, kIdentifier)) {
            s.sawExif = true;
            const std::size_t size = kIdentifier + rest;
            auto* segment = static_cast<JOCTET*>(
                cinfo->mem->alloc_small(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, size));
            std::memcpy(segment, identifier, kIdentifier);
            ReadBytes(cinfo, segment + kIdentifier, rest);
            s.orientation = ExifOrientation(segment, size);
            s.exifAdobeRgb = ExifSaysAdobeRgb(segment, size);
            return TRUE;
        }
    }
    if (rest > 0)
        cinfo->src->skip_input_data(cinfo, static_cast<long>(rest));
    return TRUE;
}

// APP2 segments while the header is read: the chunks of an embedded ICC
// profile are kept, one segment at a time (at most 64 KiB); any other
// segment is skipped as libjpeg skips it.
boolean ReadApp2(j_decompress_ptr cinfo) {
    Session& s = SessionOf(reinterpret_cast<j_common_ptr>(cinfo));
    const unsigned high = NextByte(cinfo);
    const unsigned length = high << 8 | NextByte(cinfo);
    std::size_t rest = length > 2 ? length - 2 : 0;
    if (s.iccChunks && rest >= TIccChunks::kChunkHeader) {
        if (!s.segment)
            s.segment = static_cast<JOCTET*>(
                cinfo->mem->alloc_small(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, 0xFFFF));
        ReadBytes(cinfo, s.segment, TIccChunks::kChunkHeader);
        if (TIccChunks::IsChunk(s.segment, TIccChunks::kChunkHeader)) {
            ReadBytes(cinfo, s.segment + TIccChunks::kChunkHeader, rest - TIccChunks::kChunkHeader);
            s.iccChunks->Add(s.segment, rest);
            return TRUE;
        }
        rest -= TIccChunks::kChunkHeader;
    }
    if (rest > 0)
        cinfo->src->skip_input_data(cinfo, static_cast<long>(rest));
    return TRUE;
}

// ---- steps run under the error trap ----------------------------------------

using Step = void (*)(Session&);

// The only setjmp: returns false when libjpeg ended the step with a fatal error.
// Its locals and those of every step have trivial destructors, so the jump
// never skips one.
bool RunTrapped(Session& session, Step step) {
    if (setjmp(session.error.jump) != 0)
        return false;
    step(session);
    return true;
}

void Run(Session& session, Step step) {
    if (!RunTrapped(session, step))
        RaiseJPEGError(session.error.pub.msg_code);
}

void Create(Session& s) {
    jpeg_create_decompress(&s.cinfo);
    jpeg_memory_mgr& memory = *s.cinfo.mem;
    memory.max_memory_to_use = static_cast<long>(s.allowance ? s.allowance->Limit() : kMaxBitmapBytes);
    s.requestSampleArray = memory.request_virt_sarray;
    s.requestBlockArray = memory.request_virt_barray;
    s.realizeArrays = memory.realize_virt_arrays;
    memory.request_virt_sarray = RequestSampleArray;
    memory.request_virt_barray = RequestBlockArray;
    memory.realize_virt_arrays = RealizeArrays;
    s.cinfo.src = &s.source.pub;
    s.cinfo.progress = &s.progress;
}

void ReadHeader(Session& s) {
    jpeg_read_header(&s.cinfo, TRUE);
}

void ReadHeaderAndOrientation(Session& s) {
    jpeg_set_marker_processor(&s.cinfo, JPEG_APP0 + 1, ReadApp1);
    jpeg_set_marker_processor(&s.cinfo, JPEG_APP0 + 2, ReadApp2);
    jpeg_read_header(&s.cinfo, TRUE);
}

// Grey, colour and four-component output are what the bitmap rows can take;
// anything else (files of 2 or 5+ components) would not fit them.
bool HasBitmapLayout(const jpeg_decompress_struct& c) {
    switch (c.out_color_space) {
    case JCS_GRAYSCALE:
        return c.out_color_components == 1;
    case JCS_RGB:
        return c.out_color_components == 3 && c.quantize_colors;
    case JCS_EXT_BGR:
    case JCS_EXT_RGB:
        return c.out_color_components == 3;
    case JCS_CMYK:
        return c.out_color_components == 4;
    default:
        return false;
    }
}

void Configure(Session& s) {
    jpeg_decompress_struct& c = s.cinfo;
    c.scale_num = 1;
    c.scale_denom = 1;
    c.dct_method = JDCT_FLOAT;
    c.do_fancy_upsampling = TRUE;
    c.do_block_smoothing = TRUE;
    c.buffered_image = FALSE;
    const bool grey = c.out_color_space == JCS_GRAYSCALE;
    if (grey || s.format == TJPEGPixelFormat::jf8Bit) {
        c.quantize_colors = TRUE;
        c.desired_number_of_colors = kQuantisedColours;
        c.dither_mode = JDITHER_FS;
        c.two_pass_quantize = TRUE;  // the library falls back to one pass for grey
    } else if (c.out_color_space == JCS_RGB) {
        c.out_color_space = s.rgbOrder ? JCS_EXT_RGB : JCS_EXT_BGR;  // straight into the rows' byte order
    }
    s.invertedCmyk = c.saw_Adobe_marker;
    jpeg_calc_output_dimensions(&c);
    if (!HasBitmapLayout(c))
        ERREXIT(&c, JERR_CONVERSION_NOTIMPL);
}

void Start(Session& s) {
    jpeg_start_decompress(&s.cinfo);
}

std::uint8_t CmykChannel(unsigned colour, unsigned black, bool inverted) {
    if (!inverted) {
        colour = 255 - colour;
        black = 255 - black;
    }
    return static_cast<std::uint8_t>((colour * black + 127) / 255);
}

void CmykToBgr(const JSAMPLE* cmyk, std::uint8_t* bgr, int width, bool inverted, bool rgbOrder) {
    const int blue = rgbOrder ? 2 : 0;
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        bgr[blue] = CmykChannel(cmyk[2], cmyk[3], inverted);
        bgr[1] = CmykChannel(cmyk[1], cmyk[3], inverted);
        bgr[2 - blue] = CmykChannel(cmyk[0], cmyk[3], inverted);
    }
}

void ReadRows(Session& s) {
    jpeg_decompress_struct& c = s.cinfo;
    while (c.output_scanline < c.output_height && !s.sink->Cancelled()) {
        const int y = static_cast<int>(c.output_scanline);
        if (s.mayskip) {
            const int wanted = s.sink->NextWantedRow(y);
            if (wanted > y) {
                jpeg_skip_scanlines(&c, static_cast<JDIMENSION>(wanted - y));
                continue;
            }
        }
        std::uint8_t* target = s.sink->RowBuffer(y);
        JSAMPROW row = s.cmykRow ? s.cmykRow : target;
        if (jpeg_read_scanlines(&c, &row, 1) != 1)
            break;
        if (s.cmykRow)
            CmykToBgr(s.cmykRow, target, s.width, s.invertedCmyk, s.rgbOrder);
        s.sink->RowDone(y);
    }
}

void Finish(Session& s) {
    jpeg_finish_decompress(&s.cinfo);
}

// ---- the session's lifetime ------------------------------------------------

class Decoder {
public:
    Decoder(TJPEGInput& input, TDecodeMemory* allowance) : session_{} {
        Session& s = session_;
        s.allowance = allowance;
        s.cinfo.err = jpeg_std_error(&s.error.pub);
        s.error.pub.error_exit = ErrorExit;
        s.error.pub.emit_message = IgnoreMessage;
        s.error.pub.output_message = IgnoreOutput;
        s.source.pub.init_source = InitSource;
        s.source.pub.fill_input_buffer = FillInputBuffer;
        s.source.pub.skip_input_data = SkipInputData;
        s.source.pub.resync_to_restart = jpeg_resync_to_restart;
        s.source.pub.term_source = TermSource;
        s.source.input = &input;
        s.progress.progress_monitor = MonitorProgress;
        Run(s, Create);
    }
    ~Decoder() {
        jpeg_destroy_decompress(&session_.cinfo);
        if (session_.allowance)
            session_.allowance->GiveBack(session_.drawnBytes);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    Session& session() { return session_; }

private:
    Session session_;
};

QRgb PaletteEntry(const jpeg_decompress_struct& c, int index, bool invertedCmyk) {
    const auto entry = [&](int component) { return unsigned{c.colormap[component][index]}; };
    switch (c.out_color_components) {
    case 1:
        return qRgb(entry(0), entry(0), entry(0));
    case 4:
        return qRgb(CmykChannel(entry(0), entry(3), invertedCmyk),
                    CmykChannel(entry(1), entry(3), invertedCmyk),
                    CmykChannel(entry(2), entry(3), invertedCmyk));
    default:
        return qRgb(entry(0), entry(1), entry(2));
    }
}

int OutputBitsPerPixel(const jpeg_decompress_struct& c) {
    return c.quantize_colors ? 8 : 24;
}

// The output's size, depth and palette, without pixels.
TBitmapImage OutputFrame(const Session& s) {
    const jpeg_decompress_struct& c = s.cinfo;
    TBitmapImage image;
    image.width = static_cast<int>(c.output_width);
    image.height = static_cast<int>(c.output_height);
    image.bitsPerPixel = OutputBitsPerPixel(c);
    image.bottomUp = false;
    image.stride = TBitmapImage::RowSize(image.width, image.bitsPerPixel);
    if (c.quantize_colors) {
        image.palette.resize(static_cast<std::size_t>(c.actual_number_of_colors));
        for (int i = 0; i < c.actual_number_of_colors; ++i)
            image.palette[static_cast<std::size_t>(i)] = PaletteEntry(c, i, s.invertedCmyk);
    }
    return image;
}

// Rows straight into a whole bitmap.
class TBitmapSink : public TJPEGRowSink {
public:
    explicit TBitmapSink(TBitmapImage& image) : image_(image) {}
    void Begin(const TBitmapImage& frame) override {
        image_.Allocate(frame.width, frame.height, frame.bitsPerPixel, false);
        image_.palette = frame.palette;
    }
    std::uint8_t* RowBuffer(int y) override { return image_.Row(y); }
    void RowDone(int) override {}

private:
    TBitmapImage& image_;
};

}  // namespace

TJPEGPixelFormat JPEGPixelFormat() {
    return pixelFormat;
}

void SetJPEGPixelFormat(TJPEGPixelFormat format) {
    pixelFormat = format;
}

void ReadJPEGPixelFormatFromScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    SetJPEGPixelFormat(screen && screen->depth() <= 8 ? TJPEGPixelFormat::jf8Bit
                                                      : TJPEGPixelFormat::jf24Bit);
}

QString JPEGErrorMessage(int messageCode) {
    return QStringLiteral("JPEG エラー #%1").arg(messageCode);
}

namespace {
const QString kOutOfMemoryMessage = JPEGErrorMessage(JERR_OUT_OF_MEMORY);
}  // namespace

const QString& JPEGOutOfMemoryMessage() {
    return kOutOfMemoryMessage;
}

void RaiseJPEGError(int messageCode) {
    throw EJPEG(JPEGErrorMessage(messageCode));
}

void RaiseJPEGImageTooBig() {
    RaiseJPEGError(JERR_IMAGE_TOO_BIG);
}

TJPEGPiece TJPEGMemoryInput::ReadAt(std::uint64_t offset) {
    if (offset >= size_)
        return {};
    return {data_ + offset, std::min(kFillSize, size_ - static_cast<std::size_t>(offset))};
}

TJPEGSize ReadJPEGHeader(const std::uint8_t* data, std::size_t size) {
    TJPEGMemoryInput input(data, size);
    return ReadJPEGHeader(input);
}

TJPEGSize ReadJPEGHeader(TJPEGInput& input) {
    Decoder decoder(input, nullptr);  // a header needs no whole-picture arrays
    Session& s = decoder.session();
    TIccChunks iccChunks;
    s.iccChunks = &iccChunks;
    Run(s, ReadHeaderAndOrientation);
    TJPEGSize size;
    size.width = static_cast<int>(s.cinfo.image_width);
    size.height = static_cast<int>(s.cinfo.image_height);
    size.orientation = s.sawExif ? s.orientation : kOrientationAsStored;
    size.components = s.cinfo.num_components;
    size.iccProfile = iccChunks.Profile();
    size.exifAdobeRgb = s.sawExif && s.exifAdobeRgb;
    return size;
}

void DecodeJPEGRows(const std::uint8_t* data, std::size_t size, TJPEGPixelFormat format, TJPEGRowSink& sink,
                    TDecodeMemory* allowance) {
    TJPEGMemoryInput input(data, size);
    DecodeJPEGRows(input, format, sink, allowance);
}

void DecodeJPEGRows(TJPEGInput& input, TJPEGPixelFormat format, TJPEGRowSink& sink, TDecodeMemory* allowance) {
    Decoder decoder(input, allowance);
    Session& s = decoder.session();
    s.format = format;
    s.rgbOrder = sink.WantsRgbOrder();
    Run(s, ReadHeader);
    Run(s, Configure);
    const jpeg_decompress_struct& c = s.cinfo;
    const std::uint64_t bytes = std::uint64_t{TBitmapImage::RowSize(static_cast<int>(c.output_width),
                                                                    OutputBitsPerPixel(c))} *
                                c.output_height;
    if (bytes > kMaxBitmapBytes)
        RaiseJPEGImageTooBig();
    Run(s, Start);
    sink.Begin(OutputFrame(s));
    std::vector<JSAMPLE> cmykRow;
    if (!c.quantize_colors && c.out_color_components == 4) {
        cmykRow.resize(std::size_t{c.output_width} * 4);
        s.cmykRow = cmykRow.data();
    }
    s.width = static_cast<int>(c.output_width);
    s.sink = &sink;
    // Dithering carries each row's error into the next: quantised rows must all be made.
    s.mayskip = !c.quantize_colors;
    Run(s, ReadRows);
    if (sink.Cancelled())
        return;  // the decoder is released unfinished
    Run(s, Finish);
}

void DecodeJPEG(const std::uint8_t* data, std::size_t size, TJPEGPixelFormat format, TBitmapImage& image,
                TDecodeMemory* allowance) {
    TBitmapSink sink(image);
    DecodeJPEGRows(data, size, format, sink, allowance);
}
