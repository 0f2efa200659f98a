// Damaged JPEG files: every one either decodes or fails with the JPEG error,
// never anything worse (the sanitizer build watches memory).
#include <gtest/gtest.h>

#include <QBuffer>
#include <algorithm>
#include <random>
#include <vector>

extern "C" {
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
}

#include "picture/jpeg_decoder.h"
#include "picture/jpeg_image.h"
#include "tests/support/jpeg_fixtures.h"
#include "errors/exceptions.h"

namespace {

enum class Outcome { Decoded, FailedAtLoad, FailedAtDrawing };

Outcome LoadAndDraw(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TJPEGImage image;
    try {
        image.LoadFromStream(buffer);
    } catch (const EJPEG&) {
        return Outcome::FailedAtLoad;
    }
    try {
        const TBitmapImagePtr pixels = image.PixelsForDrawing();
        if (pixels) {
            EXPECT_EQ(pixels->width, image.Width());
            EXPECT_EQ(pixels->height, image.Height());
            EXPECT_GE(pixels->pixels.size(), pixels->stride * std::size_t(pixels->height));
        }
    } catch (const EJPEG&) {
        EXPECT_NO_THROW(image.PixelsForDrawing());  // not decoded again
        return Outcome::FailedAtDrawing;
    }
    return Outcome::Decoded;
}

QByteArray Damage(QByteArray bytes, std::mt19937& random) {
    std::uniform_int_distribution<int> count(1, 6);
    std::uniform_int_distribution<qsizetype> position(0, bytes.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    for (int n = count(random); n > 0; --n) {
        const qsizetype at = position(random);
        // Marker bytes often, so markers appear where they do not belong.
        bytes[at] = char(value(random) < 64 ? 0xFF : value(random));
    }
    if (value(random) < 48)
        bytes.truncate(position(random));
    return bytes;
}

TEST(JpegRobustness, DamagedFilesDecodeOrFailWithTheJpegError) {
    TestJpegOptions baseline;
    TestJpegOptions progressive;
    progressive.progressive = true;
    TestJpegOptions arithmetic;
    arithmetic.arithmetic = true;
    arithmetic.progressive = true;
    TestJpegOptions restarts;
    restarts.restartInterval = 1;
    TestJpegOptions grey;
    grey.colour = TestJpegColour::Grey;
    TestJpegOptions cmyk;
    cmyk.colour = TestJpegColour::YcckAdobe;
    std::mt19937 random(20261211);
    int outcomes[3] = {};
    for (const TestJpegOptions& options : {baseline, progressive, arithmetic, restarts, grey, cmyk}) {
        const QByteArray good = EncodeTestJpeg(options);
        for (int i = 0; i < 80; ++i)
            ++outcomes[int(LoadAndDraw(Damage(good, random)))];
    }
    // The damage is varied enough to reach all three outcomes.
    EXPECT_GT(outcomes[int(Outcome::Decoded)], 0);
    EXPECT_GT(outcomes[int(Outcome::FailedAtLoad)], 0);
    EXPECT_GT(outcomes[int(Outcome::FailedAtDrawing)], 0);
}

}  // namespace

namespace {

// Bytes that can be read up to a point and no further, as from a card pulled
// out halfway or a failing disk; past the end of the data, the data ends.
class TFailingInput : public TJPEGInput {
public:
    TFailingInput(const QByteArray& bytes, std::uint64_t readable) : bytes_(bytes), readable_(readable) {}
    TJPEGPiece ReadAt(std::uint64_t offset) override {
        if (offset >= static_cast<std::uint64_t>(bytes_.size()))
            return {};
        if (offset >= readable_)
            return {nullptr, 0, true};
        const std::uint64_t size = std::min<std::uint64_t>(4096, readable_ - offset);
        return {reinterpret_cast<const std::uint8_t*>(bytes_.constData()) + offset, static_cast<std::size_t>(size)};
    }

private:
    QByteArray bytes_;
    std::uint64_t readable_;
};

class TCountingSink : public TJPEGRowSink {
public:
    void Begin(const TBitmapImage& frame) override { row_.assign(frame.stride, 0); }
    std::uint8_t* RowBuffer(int) override { return row_.data(); }
    void RowDone(int) override { ++rows; }
    int rows = 0;

private:
    std::vector<std::uint8_t> row_;
};

}  // namespace

// A read that fails is the picture's read error, wherever it comes: never
// the end of the file, after which the decoder would fill in the rest.
TEST(JpegRobustness, ReadErrorFailsTheDecodingInsteadOfEndingThePicture) {
    const QByteArray jpeg = EncodePhotoJpeg(640, 480, 95);
    ASSERT_GT(jpeg.size(), 2 * 4096);
    for (const std::uint64_t readable : {std::uint64_t{0}, std::uint64_t{4096}, std::uint64_t(jpeg.size() / 2)}) {
        SCOPED_TRACE(readable);
        TFailingInput input(jpeg, readable);
        TCountingSink sink;
        QString error;
        try {
            DecodeJPEGRows(input, TJPEGPixelFormat::jf24Bit, sink);
        } catch (const EJPEG& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, JPEGErrorMessage(JERR_FILE_READ));
        EXPECT_LT(sink.rows, 480) << "no row was made up after the failure";
    }
}
