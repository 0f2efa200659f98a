/*
 * Generates test pictures and JPEG files with libjpeg's compressor, and supplies the references
 * the tests compare against. EncodeTestJpeg turns TestJpegOptions into compressor settings (colour
 * space, sampling, quality, coding, restarts, scan script). It then feeds rows one at a time from
 * FillRow, which draws either the test pattern or the seeded photo-like picture. The remaining
 * functions stand alone: a bitmap writer, a PNM reader with process and djpeg runners, a
 * frame-size patcher, reference turning and scaling, a load through TJPEGImage, and a plain
 * libjpeg decoder.
 */
#include "tests/support/jpeg_fixtures.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTransform>
#include <cmath>
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <jpeglib.h>
}

#include "drawing/stretch_draw.h"

namespace {

// libjpeg's error_exit must not return to the library; printing the message and aborting turns any
// encoder error into an immediate, visible end of the test run.
void AbortOnError(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    std::fprintf(stderr, "test JPEG encoder: %s\n", message);
    std::abort();
}

struct Cmyk {
    JSAMPLE c, m, y, k;
};

// Inverted CMYK (255 = no ink) as Adobe applications store it.
Cmyk ToInvertedCmyk(QRgb rgb) {
    // K holds the brightest channel, and each ink holds the channel's share of it, both in the
    // inverted sense where 255 means no ink. For example, r, g, b = 200, 100, 0 give max 200, inks
    // 255, 128 (255 - 255 * 100 / 200) and 0, and K 200.
    const int r = qRed(rgb), g = qGreen(rgb), b = qBlue(rgb);
    const int max = std::max({r, g, b});
    // Pure black would divide by zero below; it maps to no colour ink and K 0.
    if (max == 0)
        return {255, 255, 255, 0};
    const auto ink = [max](int v) { return static_cast<JSAMPLE>(255 - 255 * (max - v) / max); };
    return {ink(r), ink(g), ink(b), static_cast<JSAMPLE>(max)};
}

// Samples per pixel for each colour. The count serves both as the compressor's input_components
// and as FillRow's step, so the two always agree.
int Components(TestJpegColour colour) {
    switch (colour) {
    case TestJpegColour::Grey:
        return 1;
    case TestJpegColour::CmykAdobe:
    case TestJpegColour::YcckAdobe:
        return 4;
    case TestJpegColour::Unknown2:
        return 2;
    default:
        return 3;
    }
}

// Gradients and waves with grain from a running generator, so pixels must be
// asked for in order.
class PhotoPixels {
public:
    // Seed and phase both come from the seed, so different seeds give different grain and a
    // shifted wave, while the same seed repeats the same picture.
    explicit PhotoPixels(int seed = 0) : seed_(12345u + 7919u * static_cast<unsigned>(seed)), phase_(seed * 13) {}
    QRgb At(int x, int y, int width, int height) {
        // A linear congruential step. The state advances once per call, so a pixel's grain depends
        // on how many pixels were asked for before it.
        seed_ = seed_ * 1103515245u + 12345u;
        // Grain lies in -8..8, taken from bit 16 upward of the state.
        const int grain = static_cast<int>((seed_ >> 16) % 17) - 8;
        const double wave = 40.0 * std::sin((x + phase_) / 97.0) * std::cos((y + phase_) / 61.0);
        // Channels are clamped to 0..255 before qRgb, because the wave (up to 40 either way) and
        // the grain can carry a value past either end.
        const auto clamp = [](double v) { return static_cast<int>(v < 0 ? 0 : v > 255 ? 255 : v); };
        return qRgb(clamp(x * 200.0 / width + wave + grain + 20), clamp(y * 180.0 / height - wave + grain + 30),
                    clamp(128 + wave + grain));
    }

private:
    unsigned seed_;
    int phase_;
};

// Fills one scanline of interleaved samples for row y. x runs left to right, which keeps
// PhotoPixels in the order it needs.
void FillRow(const TestJpegOptions& o, int y, PhotoPixels& photo, std::vector<JSAMPLE>& row) {
    const int n = Components(o.colour);
    for (int x = 0; x < o.width; ++x) {
        const QRgb p = o.photoLike ? photo.At(x, y, o.width, o.height) : TestPatternPixel(x, y, o.width, o.height);
        JSAMPLE* out = row.data() + std::size_t(x) * n;
        switch (o.colour) {
        case TestJpegColour::Grey:
            out[0] = static_cast<JSAMPLE>(qGray(p));
            break;
        case TestJpegColour::CmykAdobe:
        case TestJpegColour::YcckAdobe: {
            const Cmyk c = ToInvertedCmyk(p);
            out[0] = c.c, out[1] = c.m, out[2] = c.y, out[3] = c.k;
            break;
        }
        // These values depend only on position and component index, not on the picture's pixel.
        case TestJpegColour::Unknown2:
            for (int i = 0; i < n; ++i)
                out[i] = static_cast<JSAMPLE>((x * 3 + y * 5 + i * 40) & 0xFF);
            break;
        default:
            out[0] = static_cast<JSAMPLE>(qRed(p)), out[1] = static_cast<JSAMPLE>(qGreen(p));
            out[2] = static_cast<JSAMPLE>(qBlue(p));
        }
    }
}

// in_color_space has to be set before jpeg_set_defaults, which chooses the file's colour space and
// tables from it.
void SetColourSpace(jpeg_compress_struct& c, TestJpegColour colour) {
    switch (colour) {
    case TestJpegColour::Grey:
        c.in_color_space = JCS_GRAYSCALE;
        break;
    case TestJpegColour::CmykAdobe:
    case TestJpegColour::YcckAdobe:
        c.in_color_space = JCS_CMYK;
        break;
    case TestJpegColour::Unknown2:
        c.in_color_space = JCS_UNKNOWN;
        break;
    default:
        c.in_color_space = JCS_RGB;
    }
    jpeg_set_defaults(&c);
    // Calling jpeg_set_colorspace after the defaults fixes the stored colour space; for CMYK and
    // YCCK, libjpeg then also writes the Adobe marker.
    if (colour == TestJpegColour::CmykAdobe)
        jpeg_set_colorspace(&c, JCS_CMYK);
    if (colour == TestJpegColour::YcckAdobe)
        jpeg_set_colorspace(&c, JCS_YCCK);
}

// A valid progressive script with many scans: each AC coefficient of each
// component in a band of its own, sent in successive-approximation steps.
std::vector<jpeg_scan_info> ManyScans(int components, int wanted) {
    // The first scan sends the DC coefficients of every component together, with no successive
    // approximation.
    std::vector<jpeg_scan_info> scans;
    jpeg_scan_info dc{};
    dc.comps_in_scan = components;
    for (int i = 0; i < components; ++i)
        dc.component_index[i] = i;
    scans.push_back(dc);
    // steps is kept between 1 and 10, so that 63 bands per component times steps reaches at least
    // wanted. For example, 3 components and wanted 400 give 400 / 189 + 1 = 3 steps, and 1 + 3 *
    // 63 * 3 = 568 scans in all.
    const int steps = std::max(1, std::min(10, wanted / (63 * components) + 1));
    for (int ci = 0; ci < components; ++ci)
        for (int k = 1; k <= 63; ++k)
            for (int step = 0; step < steps; ++step) {
                jpeg_scan_info ac{};
                ac.comps_in_scan = 1;
                ac.component_index[0] = ci;
                ac.Ss = ac.Se = k;
                // With 3 steps, Ah/Al go 0/2, then 2/1, then 1/0. The first pass sends all but the
                // two lowest bits, and each refinement's Ah equals the previous pass's Al, as
                // successive approximation requires.
                ac.Ah = step == 0 ? 0 : steps - step;
                ac.Al = steps - 1 - step;
                scans.push_back(ac);
            }
    return scans;
}

}  // namespace

// A width or height of 1 would divide by zero, so that axis gets mid-grey 128; otherwise the ramp
// runs from 0 at the first column or row to 255 at the last.
QRgb TestPatternPixel(int x, int y, int width, int height) {
    const int r = width > 1 ? x * 255 / (width - 1) : 128;
    const int g = height > 1 ? y * 255 / (height - 1) : 128;
    // Blue alternates between 40 and 200 in 8 x 8 squares.
    const int b = ((x / 8 + y / 8) % 2) ? 200 : 40;
    return qRgb(r, g, b);
}

QByteArray EncodeTestJpeg(const TestJpegOptions& o) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    // The handler is hooked before jpeg_create_compress, so even errors during creation abort with
    // a message.
    err.error_exit = AbortOnError;
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows the output buffer itself. buffer and size are complete only
    // after jpeg_finish_compress, and the caller must free buffer.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(o.width);
    c.image_height = static_cast<JDIMENSION>(o.height);
    c.input_components = Components(o.colour);
    SetColourSpace(c, o.colour);
    // Quality is set after SetColourSpace because jpeg_set_defaults resets the quantisation
    // tables; TRUE keeps table entries in the baseline range.
    jpeg_set_quality(&c, o.quality, TRUE);
    // Only the first component gets the requested factors and the rest stay at 1 x 1, so 2 x 2 on
    // YCbCr gives 4:2:0. A single grey component keeps libjpeg's defaults.
    if (c.num_components > 1) {
        c.comp_info[0].h_samp_factor = o.lumaH;
        c.comp_info[0].v_samp_factor = o.lumaV;
        for (int i = 1; i < c.num_components; ++i)
            c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    }
    c.arith_code = o.arithmetic ? TRUE : FALSE;
    c.restart_interval = static_cast<unsigned>(o.restartInterval);
    std::vector<jpeg_scan_info> script;
    // A custom script takes precedence over progressive. script lives until the function returns,
    // past jpeg_finish_compress, because libjpeg keeps only the pointer to it.
    if (o.scans > 0) {
        script = ManyScans(c.num_components, o.scans);
        c.scan_info = script.data();
        c.num_scans = static_cast<int>(script.size());
    } else if (o.progressive) {
        jpeg_simple_progression(&c);
    }
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(std::size_t(o.width) * c.input_components);
    // One generator serves the whole image and is advanced in row order by the scanline loop.
    PhotoPixels photo(o.photoSeed);
    while (c.next_scanline < c.image_height) {
        FillRow(o, static_cast<int>(c.next_scanline), photo, row);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return bytes;
}

// Every option not set here keeps its default: three-component RGB, 2 x 2 luma sampling and
// Huffman coding.
QByteArray EncodePhotoJpeg(int width, int height, int quality, int seed) {
    TestJpegOptions options;
    options.photoSeed = seed;
    options.width = width;
    options.height = height;
    options.quality = quality;
    options.photoLike = true;
    return EncodeTestJpeg(options);
}

QByteArray EncodeTestBmp(int width, int height) {
    // Rows are padded to a multiple of 4 bytes. Width 5 gives 15 bytes rounded up to 18, so the
    // default 5 x 3 picture has 54 pixel bytes and a 108-byte file.
    const int stride = (width * 3 + 3) / 4 * 4;
    const int imageSize = stride * height;
    QByteArray bytes;
    const auto put16 = [&](int v) { bytes.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    const auto put32 = [&](int v) { put16(v & 0xFFFF), put16((v >> 16) & 0xFFFF); };
    bytes.append("BM");
    // The 14-byte file header: total size, the two reserved halves written as one zero, then pixel
    // data at offset 54 = 14 + 40.
    put32(54 + imageSize), put32(0), put32(54);
    put32(40), put32(width), put32(height), put16(1), put16(24), put32(0), put32(imageSize);
    // 2835 pixels per metre both ways (about 72 dpi), then zero palette colours and zero important
    // colours.
    put32(2835), put32(2835), put32(0), put32(0);
    // A positive height means rows are stored bottom-up, so the last picture row is written first,
    // each pixel as blue, green, red.
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < width; ++x) {
            const QRgb p = TestPatternPixel(x, y, width, height);
            row[3 * x] = char(qBlue(p)), row[3 * x + 1] = char(qGreen(p)), row[3 * x + 2] = char(qRed(p));
        }
        bytes.append(row);
    }
    return bytes;
}

bool WriteTestFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

namespace {

// Next header number of a PNM file, skipping white space and comments.
int PnmNumber(const QByteArray& data, qsizetype& pos) {
    // Skips white space and '#' comments, which run to the end of their line, before reading
    // digits.
    while (pos < data.size()) {
        if (data[pos] == '#') {
            while (pos < data.size() && data[pos] != '\n')
                ++pos;
        } else if (std::isspace(static_cast<unsigned char>(data[pos]))) {
            ++pos;
        } else {
            break;
        }
    }
    int value = 0;
    bool any = false;
    while (pos < data.size() && std::isdigit(static_cast<unsigned char>(data[pos]))) {
        value = value * 10 + (data[pos++] - '0');
        any = true;
    }
    // The result is -1 when no digits follow; ReadTestPnm then rejects the file through its size
    // or maxval check.
    return any ? value : -1;
}

}  // namespace

TestPnm ReadTestPnm(const QString& path) {
    TestPnm pnm;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return pnm;
    const QByteArray data = file.readAll();
    // Only binary P5 and P6 are accepted; anything else, like an unopenable file, returns the
    // default result with valid false.
    if (data.size() < 2 || data[0] != 'P' || (data[1] != '5' && data[1] != '6'))
        return pnm;
    const bool grey = data[1] == '5';
    qsizetype pos = 2;
    pnm.width = PnmNumber(data, pos);
    pnm.height = PnmNumber(data, pos);
    const int maxval = PnmNumber(data, pos);
    ++pos;  // the single white-space byte before the pixels
    const qsizetype samples = qsizetype{pnm.width} * pnm.height * (grey ? 1 : 3);
    // The pixel data must fill the rest of the file exactly, so trailing bytes or a short file
    // leave the result invalid.
    if (pnm.width < 0 || pnm.height < 0 || maxval != 255 || data.size() - pos != samples)
        return pnm;
    // Each grey byte becomes three equal bytes: a 2 x 1 P5 file with 2 samples yields 6 bytes of
    // rgb.
    if (grey) {
        pnm.rgb.reserve(samples * 3);
        for (qsizetype i = 0; i < samples; ++i)
            pnm.rgb.append(3, data[pos + i]);
    } else {
        pnm.rgb = data.mid(pos);
    }
    pnm.valid = true;
    return pnm;
}

TestProcessResult RunTestProcess(const QString& program, const QStringList& arguments) {
    TestProcessResult result;
    QProcess process;
    process.start(program, arguments);
    // A process that has not finished after 60 s is killed and waited for, and the result keeps
    // exitCode -1 and empty output. The same happens when the program cannot start.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // A crash counts as -1, so it cannot pass for a real exit code.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

TestPnm DjpegDecode(const QString& jpegPath, const QString& outPath, const QStringList& extra) {
    QStringList arguments{QStringLiteral("-dct"), QStringLiteral("float"), QStringLiteral("-ppm")};
    arguments << extra << QStringLiteral("-outfile") << outPath << jpegPath;
    const TestProcessResult run = RunTestProcess(QStringLiteral("djpeg"), arguments);
    // Any other exit code, including -1 from a crash or a timeout, gives an invalid TestPnm
    // without reading outPath.
    if (run.exitCode != 0 && run.exitCode != 2)
        return {};
    return ReadTestPnm(outPath);
}

QByteArray ClaimJpegSize(QByteArray jpeg, int width, int height) {
    // Finds the first SOF0, SOF1 or SOF2 marker. The bound i + 9 < size keeps bytes i + 5 to i + 8
    // inside the array, and with no such marker the bytes come back unchanged.
    for (qsizetype i = 0; i + 9 < jpeg.size(); ++i) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)) {
            // After the marker come a 2-byte length and a 1-byte precision, then the big-endian
            // height and width at offsets 5 to 8.
            jpeg[i + 5] = static_cast<char>(height >> 8);
            jpeg[i + 6] = static_cast<char>(height & 0xFF);
            jpeg[i + 7] = static_cast<char>(width >> 8);
            jpeg[i + 8] = static_cast<char>(width & 0xFF);
            break;
        }
    }
    return jpeg;
}

QImage TurnedUpright(const QImage& stored, int orientation) {
    const auto rotated = [&](int degrees) { return stored.transformed(QTransform().rotate(degrees)); };
    // For the Exif orientations, 2 and 4 mirror one axis and 3 mirrors both (a half turn). 6 and 8
    // are quarter turns, while 5 and 7 are a quarter turn followed by a left-right mirror. 1 and
    // any other value leave the picture as stored.
    switch (orientation) {
    case 2: return stored.mirrored(true, false);
    case 3: return stored.mirrored(true, true);
    case 4: return stored.mirrored(false, true);
    case 5: return rotated(90).mirrored(true, false);
    case 6: return rotated(90);
    case 7: return rotated(270).mirrored(true, false);
    case 8: return rotated(270);
    default: return stored;
    }
}

QImage ScaledByRule(const QImage& image, QSize size, const QRect& area) {
    // area is in the coordinates of the picture scaled to size; StretchSourceIndex maps each of
    // its columns and rows back to a column and row of image.
    QImage out(area.size(), QImage::Format_RGB32);
    // ORing in 0xFF000000 makes every output pixel opaque, whatever alpha the source had.
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            out.setPixel(x, y, image.pixel(StretchSourceIndex(area.x() + x, image.width(), size.width()),
                                           StretchSourceIndex(area.y() + y, image.height(), size.height())) |
                                   0xFF000000u);
    return out;
}

// Loads through TJPEGImage::LoadFromStream from an in-memory QBuffer, so no file is involved; only
// what Data() returns outlives the call.
TJPEGDataPtr LoadedJpegData(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TJPEGImage image;
    image.LoadFromStream(buffer);
    return image.Data();
}

namespace {

// The same abort-on-error rule as the encoder's, with a libjpeg prefix and marked noreturn.
[[noreturn]] void AbortOnJpegError(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    std::fprintf(stderr, "libjpeg: %s\n", message);
    std::abort();
}

}  // namespace

void PlainLibjpegDecode(const QByteArray& jpeg, std::vector<unsigned char>& pixels) {
    jpeg_decompress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    err.error_exit = AbortOnJpegError;
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(jpeg.constData()), static_cast<unsigned long>(jpeg.size()));
    // Decoding options must be set between jpeg_read_header and jpeg_start_decompress, where
    // libjpeg fixes the output settings.
    jpeg_read_header(&c, TRUE);
    c.dct_method = JDCT_FLOAT;
    c.do_block_smoothing = TRUE;
    c.do_fancy_upsampling = TRUE;
    // JCS_EXT_BGR is a libjpeg-turbo extension that gives 3 bytes per pixel in blue, green, red
    // order.
    c.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&c);
    // The row stride is rounded up to 4 bytes: a 5-pixel-wide picture needs 15 bytes per row and
    // gets 16.
    const std::size_t stride = (std::size_t{c.output_width} * 3 + 3) / 4 * 4;
    // resize does not shrink the vector's storage, so reusing pixels for a file no larger than the
    // last avoids a new allocation.
    pixels.resize(stride * c.output_height);
    while (c.output_scanline < c.output_height) {
        // Each row is decoded straight into its place in pixels, output_scanline times stride from
        // the start.
        JSAMPROW row = pixels.data() + stride * c.output_scanline;
        jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
}
