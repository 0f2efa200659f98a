// libjpeg's whole-picture arrays come from one allowance shared by every
// decode running at once.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "errors/exceptions.h"
#include "drawing/bitmap_data.h"
#include "picture/decode_memory.h"
#include "picture/jpeg_decoder.h"
#include "tests/support/jpeg_fixtures.h"
#include "engine/picture_engine.h"
#include "tests/support/test_engine.h"

namespace {

using namespace std::chrono_literals;

TEST(DecodeMemory, ADrawThatDoesNotFitWaitsUntilMemoryIsGivenBack) {
    TDecodeMemory memory(100);
    EXPECT_EQ(memory.Draw(60), 60u);
    auto second = std::async(std::launch::async, [&] { return memory.Draw(60); });
    EXPECT_EQ(second.wait_for(100ms), std::future_status::timeout) << "60 + 60 does not fit in 100";
    EXPECT_EQ(memory.Drawn(), 60u);
    memory.GiveBack(60);
    ASSERT_EQ(second.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(second.get(), 60u);
    EXPECT_EQ(memory.Peak(), 60u);
    memory.GiveBack(60);
    // More than the whole allowance is never drawn, so such a draw cannot wait forever.
    EXPECT_EQ(memory.Draw(500), 100u);
    memory.GiveBack(100);
    EXPECT_EQ(memory.Drawn(), 0u);
}

struct ArrayCase {
    const char* name;
    TestJpegOptions options;
    TJPEGPixelFormat format;
    std::uint64_t atLeast;  // what libjpeg's arrays need at the least
    bool fails;
};

// Progressive coefficients take two bytes per sample (4:2:0: 1.5 samples per
// pixel); the 8-bit output keeps the whole picture for its second pass.
TEST(DecodeMemory, DecodesDrawTheirArraysAndGiveThemBack) {
    TestJpegOptions progressive;
    progressive.width = 400;
    progressive.height = 300;
    progressive.progressive = true;
    TestJpegOptions baseline = progressive;
    baseline.progressive = false;
    TestJpegOptions manyScans = progressive;
    manyScans.scans = 1100;  // refused halfway, after the arrays were made
    const ArrayCase cases[] = {
        {"progressive", progressive, TJPEGPixelFormat::jf24Bit, 400 * 300 * 3 / 2 * 2, false},
        {"two-pass 8-bit", baseline, TJPEGPixelFormat::jf8Bit, 400 * 300 * 3, false},
        {"too many scans", manyScans, TJPEGPixelFormat::jf24Bit, 400 * 300 * 3 / 2 * 2, true},
    };
    TDecodeMemory shared(kMaxBitmapBytes);
    EXPECT_EQ(TestEngine().Allowance().Limit(), kMaxBitmapBytes);  // the program's, for every decode at once
    for (const ArrayCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray jpeg = EncodeTestJpeg(c.options);
        ASSERT_EQ(shared.Drawn(), 0u);
        shared.ResetPeak();
        TBitmapImage image;
        bool failed = false;
        try {
            DecodeJPEG(reinterpret_cast<const std::uint8_t*>(jpeg.constData()), static_cast<std::size_t>(jpeg.size()),
                       c.format, image, &shared);
        } catch (const EJPEG&) {
            failed = true;
        }
        EXPECT_EQ(failed, c.fails);
        EXPECT_GE(shared.Peak(), c.atLeast);
        EXPECT_EQ(shared.Drawn(), 0u) << "given back when the decoder is done, also after a failure";
    }
}

}  // namespace
