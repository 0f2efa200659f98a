// A box's part rendered straight from the decoder's rows shows exactly what the
// full-size decoding scaled by the nearest-neighbour rule shows, for every kind
// of JPEG file; the pixel cache keeps to its budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "picture/jpeg_image.h"
#include "picture/jpeg_pixels.h"
#include "engine/pixel_cache.h"
#include "drawing/stretch_draw.h"
#include "tests/support/jpeg_fixtures.h"
#include "errors/exceptions.h"
#include "engine/picture_engine.h"
#include "tests/support/test_engine.h"

namespace {

struct KindCase {
    const char* name;
    TestJpegOptions options;
    double keepFraction;  // < 1: cut off at this fraction of its length
};

void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

// When adjust is given, it changes the options after the size is set; the captureless lambdas in
// Kinds convert to this pointer.
TestJpegOptions Kind(int width, int height, void (*adjust)(TestJpegOptions&) = nullptr) {
    TestJpegOptions o;
    o.width = width;
    o.height = height;
    if (adjust)
        adjust(o);
    return o;
}

std::vector<KindCase> Kinds() {
    return {
        {"baseline_420", Kind(203, 151), 1.0},
        {"subsampled_422", Kind(190, 97, [](TestJpegOptions& o) { o.lumaV = 1; }), 1.0},
        {"full_444", Kind(77, 211, [](TestJpegOptions& o) { o.lumaH = o.lumaV = 1; }), 1.0},
        {"progressive", Kind(161, 121, [](TestJpegOptions& o) { o.progressive = true; }), 1.0},
        {"arithmetic", Kind(150, 100, [](TestJpegOptions& o) { o.arithmetic = true; }), 1.0},
        {"restart_markers", Kind(170, 45, [](TestJpegOptions& o) { o.restartInterval = 2; }), 1.0},
        {"greyscale", Kind(131, 97, [](TestJpegOptions& o) { o.colour = TestJpegColour::Grey; }), 1.0},
        {"cmyk", Kind(66, 50, [](TestJpegOptions& o) { o.colour = TestJpegColour::CmykAdobe; }), 1.0},
        {"truncated", Kind(240, 180), 0.6},
        {"truncated_progressive", Kind(180, 240, [](TestJpegOptions& o) { o.progressive = true; }), 0.7},
        {"tiny", Kind(1, 1), 1.0},
        // Thumbnail-sized reductions skip whole rows of blocks.
        {"large_420", Kind(1203, 901), 1.0},
        {"large_422_restarts", Kind(1000, 1333, [](TestJpegOptions& o) { o.lumaV = 1; o.restartInterval = 3; }), 1.0},
        {"large_progressive", Kind(1100, 800, [](TestJpegOptions& o) { o.progressive = true; }), 1.0},
        {"large_truncated", Kind(1280, 960), 0.5},
    };
}

// Truncates without the start-of-scan check that the conformance test makes, so a cut may fall
// anywhere, headers included.
QByteArray Bytes(const KindCase& c) {
    QByteArray jpeg = EncodeTestJpeg(c.options);
    if (c.keepFraction < 1.0)
        jpeg.truncate(static_cast<qsizetype>(jpeg.size() * c.keepFraction));
    return jpeg;
}

// Scaled sizes and parts: reduction, enlargement, odd factors, a clipped part.
struct Target {
    QSize size;
    QRect area;  // empty: the whole scaled picture
};

std::vector<Target> Targets(int w, int h) {
    // For 203 × 151 these are 67 × 50, 8 × 6, 10 × 8 (406/37 and 453/53), 58 × 68, 610 × 303 and
    // 203 × 151. Then come a 203 × 151 part at 101, 50 of 406 × 302 and a 50 × 37 part at 1, 1 of
    // 101 × 75. The max calls keep the 1 × 1 picture's sizes at 1 or 2.
    return {
        {QSize(std::max(1, w / 3), std::max(1, h / 3)), {}},
        {QSize(std::max(1, w / 25), std::max(1, h / 25)), {}},
        {QSize(std::max(1, w * 2 / 37), std::max(1, h * 3 / 53)), {}},
        {QSize(std::max(1, w * 2 / 7), std::max(1, h * 5 / 11)), {}},
        {QSize(w * 3 + 1, h * 2 + 1), {}},
        {QSize(w, h), {}},
        {QSize(w * 2, h * 2), QRect(w / 2, h / 3, w, h)},
        {QSize(std::max(2, w / 2), std::max(2, h / 2)), QRect(1, 1, std::max(1, w / 4), std::max(1, h / 4))},
    };
}

class PartIdentity : public ::testing::TestWithParam<KindCase> {};

TEST_P(PartIdentity, RowsRenderedStraightMatchTheFullDecodeScaled) {
    const QByteArray bytes = Bytes(GetParam());
    // Both formats go through the same comparison, so the 8-bit path's paletted pixels must match
    // too.
    for (const TJPEGPixelFormat format : {TJPEGPixelFormat::jf24Bit, TJPEGPixelFormat::jf8Bit}) {
        TBitmapImage full;
        DecodeJPEG(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()), format, full);
        ASSERT_FALSE(full.IsEmpty());
        for (const Target& t : Targets(full.width, full.height)) {
            const QRect area = t.area.isEmpty() ? QRect(QPoint(0, 0), t.size) : t.area;
            const TJPEGDataPtr data = LoadedJpegData(bytes);  // fresh: nothing cached
            bool finished = false;
            const QImage part = JPEGRenderPart(data, format, t.size, area, {}, finished);
            EXPECT_TRUE(finished);
            // StretchPart scales the full decode by the nearest-neighbour rule, and the part must
            // equal it exactly.
            const QImage expected = StretchPart(full, t.size, area);
            ASSERT_FALSE(expected.isNull());
            EXPECT_TRUE(part == expected) << "format " << int(format) << ", " << t.size.width() << " x "
                                          << t.size.height() << " at " << area.x() << "," << area.y();
            // Rendering a part still records the whole picture's outcome: its full size and bits
            // per pixel, even for a small reduction. This holds for cut files too, which count as
            // not failed.
            const TJPEGOutcome outcome = data->Outcome(format);
            EXPECT_TRUE(outcome.known);
            EXPECT_FALSE(outcome.failed);
            EXPECT_EQ(outcome.width, full.width);
            EXPECT_EQ(outcome.height, full.height);
            EXPECT_EQ(outcome.bitsPerPixel, full.bitsPerPixel);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PartIdentity, ::testing::ValuesIn(Kinds()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegPixels, FullPixelsComeFromTheCacheUntilLetGo) {
    const QByteArray bytes = EncodeTestJpeg(Kind(120, 90));
    const TJPEGDataPtr data = LoadedJpegData(bytes);
    const TDecodeContext engine = TestEngine().Context();
    // With the engine's context the full pixels are kept in the engine's pixel cache, so a second
    // request returns the very same holder.
    const TBitmapImagePtr first = JPEGFullPixels(data, TJPEGPixelFormat::jf24Bit, {}, engine);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(JPEGFullPixels(data, TJPEGPixelFormat::jf24Bit, {}, engine), first);  // not decoded again
    // Forgetting this format's key drops only the cache's hold. first still owns its pixels, so
    // the new decoding gets a different holder with equal bytes.
    TestEngine().Pixels().Forget(data->CacheKey(TJPEGPixelFormat::jf24Bit));
    const TBitmapImagePtr again = JPEGFullPixels(data, TJPEGPixelFormat::jf24Bit, {}, engine);
    ASSERT_NE(again, first);
    EXPECT_EQ(again->pixels, first->pixels);  // decoded again, the same pixels
}

TEST(JpegPixels, FailureBeforeTheSizeIsRecordedAsAnEmptyPicture) {
    TestJpegOptions manyScans = Kind(16, 16, [](TestJpegOptions& o) { o.progressive = true; });
    manyScans.scans = 1100;  // more than any real file has: refused
    const TJPEGDataPtr data = LoadedJpegData(EncodeTestJpeg(manyScans));
    bool finished = false;
    // A refusal ends the rendering, so finished is true while the image is null.
    EXPECT_TRUE(JPEGRenderPart(data, TJPEGPixelFormat::jf24Bit, QSize(8, 8), QRect(0, 0, 8, 8), {}, finished).isNull());
    EXPECT_TRUE(finished);
    const TJPEGOutcome outcome = data->Outcome(TJPEGPixelFormat::jf24Bit);
    EXPECT_TRUE(outcome.failed);
    EXPECT_TRUE(outcome.error.startsWith(QStringLiteral("JPEG エラー #")));
    // The size stays 0 × 0 because the failure came before the decoder learned it.
    EXPECT_EQ(outcome.width, 0);
    EXPECT_EQ(outcome.height, 0);
}

TEST(JpegPixels, CancelledRenderingStopsAndRecordsNothing) {
    const TJPEGDataPtr data = LoadedJpegData(EncodeTestJpeg(Kind(64, 640)));
    int rowsAsked = 0;
    bool finished = true;
    // The check says stop from its eleventh call on. Fewer than 20 calls in all shows the
    // rendering halts soon after, with no image and no outcome recorded, so a later request
    // decodes from scratch.
    const QImage part = JPEGRenderPart(data, TJPEGPixelFormat::jf24Bit, QSize(32, 320), QRect(0, 0, 32, 320),
                                       [&] { return ++rowsAsked > 10; }, finished);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(part.isNull());
    EXPECT_LT(rowsAsked, 20);
    EXPECT_FALSE(data->Outcome(TJPEGPixelFormat::jf24Bit).known);
}

// The one request for a picture is withdrawn (its ticket count goes 1 -> 0)
// and made again (0 -> 1) while the decoding runs: the decoding told to stop
// stays stopped, and what it made is never taken for the whole picture.
TEST(JpegPixels, AStoppedDecodingStaysStoppedWhenTheRequestComesBack) {
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full-size pixels" : "a box's part");
        const TJPEGDataPtr data = LoadedJpegData(EncodeTestJpeg(Kind(64, 640)));
        int asked = 0;
        // Says stop only on its third call and go on afterwards. Once told to stop, the decoding
        // must not resume and hand over part of a picture as the whole.
        const TCancelled withdrawnOnceThenWanted = [&] { return ++asked == 3; };
        bool finished = true;
        const bool gave = full ? JPEGFullPixels(data, TJPEGPixelFormat::jf24Bit, withdrawnOnceThenWanted) != nullptr
                               : !JPEGRenderPart(data, TJPEGPixelFormat::jf24Bit, QSize(32, 320), QRect(0, 0, 32, 320),
                                                 withdrawnOnceThenWanted, finished)
                                      .isNull();
        EXPECT_FALSE(gave);
        if (!full) {
            EXPECT_FALSE(finished);
        }
        EXPECT_FALSE(data->Outcome(TJPEGPixelFormat::jf24Bit).known) << "nothing recorded, a fresh decoding follows";
        EXPECT_LT(asked, 10);
    }
}

TEST(JpegPixels, DecodingIntoReusedMemoryGivesWhatFreshMemoryGives) {
    // The rows decode, then the library gives up at a second scan.
    QByteArray failing = EncodeTestJpeg(Kind(48, 32));
    failing.chop(2);
    failing.append(QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10));
    failing.append("\xFF\xD9", 2);
    TBitmapImage fresh;
    // A bare decode of the failing file throws EJPEG, but its rows are already in fresh, which is
    // the reference below.
    EXPECT_THROW(DecodeJPEG(reinterpret_cast<const std::uint8_t*>(failing.constData()), std::size_t(failing.size()),
                            TJPEGPixelFormat::jf24Bit, fresh),
                 EJPEG);
    // Each round first caches another 48 × 32 file, a photo-like picture or this failing file
    // itself, then forgets it so that its memory becomes a spare buffer of the same size.
    for (const QByteArray& other : {EncodeTestJpeg(Kind(48, 32, [](TestJpegOptions& o) { o.photoLike = true; })),
                                    failing}) {
        TPixelCache& cache = TestEngine().Pixels();
        const TJPEGDataPtr previous = LoadedJpegData(other);
        ASSERT_NE(JPEGFullPixels(previous, TJPEGPixelFormat::jf24Bit), nullptr);
        cache.Forget(previous->CacheKey(TJPEGPixelFormat::jf24Bit));  // its memory is spare now
        const TJPEGDataPtr data = LoadedJpegData(failing);
        // Through the pixel path the failure still yields the decoded rows, and the outcome below
        // is marked failed.
        const TBitmapImagePtr reused = JPEGFullPixels(data, TJPEGPixelFormat::jf24Bit);
        ASSERT_NE(reused, nullptr);
        // No spare is left, which shows the decoding used it; its pixels must still equal the
        // fresh decode, with nothing of the earlier picture left over.
        EXPECT_TRUE(cache.TakeSpareBuffer(fresh.pixels.size()).empty()) << "the spare memory was taken";
        EXPECT_EQ(reused->pixels, fresh.pixels);
        EXPECT_TRUE(data->Outcome(TJPEGPixelFormat::jf24Bit).failed);
    }
}

// Only the byte buffer is sized, which is enough for budget tests that count bytes.
std::shared_ptr<TBitmapImage> PixelsOf(std::size_t bytes) {
    auto image = std::make_shared<TBitmapImage>();
    image->pixels.resize(bytes);
    return image;
}

TEST(PixelCache, KeepsToItsBudgetLettingGoOfTheLeastRecentlyUsed) {
    constexpr std::size_t kMiB = 1 << 20;
    TPixelCache cache(10 * kMiB);
    cache.Put(1, PixelsOf(3 * kMiB));
    cache.Put(2, PixelsOf(3 * kMiB));
    cache.Put(3, PixelsOf(3 * kMiB));
    ASSERT_NE(cache.Find(1), nullptr);  // now the most recently used
    // Three 3 MiB holders fill 9 of the 10 MiB. Find(1) made 1 the most recently used, so putting
    // 4 (12 MiB in all) pushes out 2, the least recently used, and leaves 9 MiB.
    cache.Put(4, PixelsOf(3 * kMiB));   // over budget: 2 goes
    EXPECT_NE(cache.Find(1), nullptr);
    EXPECT_EQ(cache.Find(2), nullptr);
    EXPECT_NE(cache.Find(3), nullptr);
    EXPECT_NE(cache.Find(4), nullptr);
    EXPECT_LE(cache.Bytes(), 10 * kMiB);

    // 6 MiB is more than half of 10, so it is turned away without evicting anything, and 4 stays.
    cache.Put(5, PixelsOf(6 * kMiB));  // more than half the budget: never kept
    EXPECT_EQ(cache.Find(5), nullptr);
    EXPECT_NE(cache.Find(4), nullptr);

    // Lowering the budget evicts until the total fits. Forgetting keys that are already gone does
    // nothing, and once the rest are forgotten the cache holds no bytes.
    cache.SetBudget(4 * kMiB);
    EXPECT_LE(cache.Bytes(), 4 * kMiB);
    cache.Forget(4);
    cache.Forget(1);
    cache.Forget(3);
    EXPECT_EQ(cache.Bytes(), 0u);
}

// A holder's memory becomes a spare when its last owner lets go of it, on
// whichever thread, however long after the cache let go.
TEST(PixelCache, MemoryComesBackWhenTheLastOwnerLetsGo) {
    constexpr std::size_t kBytes = 4096;
    TPixelCache cache(1 << 20);
    // NewPixels makes a holder whose memory goes back to the cache as a spare once its last owner
    // lets go.
    std::shared_ptr<TBitmapImage> pixels = cache.NewPixels();
    // 32 × 32 pixels at 32 bits each is 4096 bytes.
    pixels->Allocate(32, 32, 32, false);
    ASSERT_EQ(pixels->pixels.size(), kBytes);
    cache.Put(1, pixels);
    TBitmapImagePtr shown = cache.Find(1);
    pixels.reset();
    cache.Forget(1);  // let go by the cache while a box still shows it
    EXPECT_TRUE(cache.TakeSpareBuffer(kBytes).empty()) << "still shown";
    // The last owner lets go on another thread, and the memory is a spare once that thread has
    // ended.
    std::thread([held = std::move(shown)]() mutable { held.reset(); }).join();
    EXPECT_EQ(cache.TakeSpareBuffer(kBytes).size(), kBytes);
    EXPECT_TRUE(cache.TakeSpareBuffer(kBytes).empty()) << "taken once";
}

// Several threads decode into reused memory while others show what the cache
// holds: no picture's pixels change while anyone holds them.
TEST(PixelCache, ReuseNeverTouchesPixelsStillHeld) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 400;
    constexpr int kSide = 64;
    // Room for six 64 × 64 32-bit pictures (6 × 16384 bytes) plus six holders' own size, so the
    // cache keeps evicting while threads still hold what it let go.
    TPixelCache cache(6 * TPixelCache::BytesOf(TBitmapImage{}) + 6 * kSide * kSide * 4);
    std::atomic<std::uint64_t> nextKey{1};
    std::atomic<int> damaged{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                const std::uint64_t key = nextKey++;
                std::shared_ptr<TBitmapImage> pixels = cache.NewPixels();
                pixels->AllocateReusing(kSide, kSide, 32, false,
                                        cache.TakeSpareBuffer(std::size_t(kSide) * kSide * 4));
                // The picture is filled with its key's low byte, so any byte that differs from the
                // first shows the memory was reused while it was held.
                std::fill(pixels->pixels.begin(), pixels->pixels.end(), static_cast<std::uint8_t>(key));
                cache.Put(key, std::move(pixels));
                // Shows a recent picture of any thread for a while.
                const std::uint64_t shownKey = key > std::uint64_t(t + 1) ? key - std::uint64_t(t + 1) : key;
                if (const TBitmapImagePtr shown = cache.Find(shownKey)) {
                    const std::uint8_t first = shown->pixels.front();
                    // Four passes give a reuse on another thread time to show while this holder is
                    // kept.
                    for (int pass = 0; pass < 4; ++pass)
                        if (!std::all_of(shown->pixels.begin(), shown->pixels.end(),
                                         [&](std::uint8_t byte) { return byte == first; }))
                            ++damaged;
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(damaged, 0);
}

TEST(PixelCache, DefaultBudgetIsBoundedAndCanBeSet) {
    constexpr std::size_t kMiB = 1 << 20;
    unsetenv("QUIMBLY_PIXEL_BUDGET_MIB");
    // With no setting, the default lies between 64 and 512 MiB; a setting in MiB is taken exactly.
    EXPECT_GE(TPixelCache::DefaultBudget(), 64 * kMiB);
    EXPECT_LE(TPixelCache::DefaultBudget(), 512 * kMiB);
    setenv("QUIMBLY_PIXEL_BUDGET_MIB", "100", 1);
    EXPECT_EQ(TPixelCache::DefaultBudget(), 100 * kMiB);
    // Unset again so that later tests get the default.
    unsetenv("QUIMBLY_PIXEL_BUDGET_MIB");
}

}  // namespace
