// Decoding a 12-megapixel colour JPEG through the picture code against a plain
// libjpeg decode with the same settings, in the same run. The counter "ratio"
// is picture code time / plain time; the target is at most 1.05.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <chrono>
#include <vector>

#include "picture/jpeg_image.h"
#include "picture/jpeg_pixels.h"
#include "tests/support/jpeg_fixtures.h"
#include "engine/picture_engine.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// libjpeg alone, into one buffer reused from turn to turn.
std::size_t PlainDecode(const QByteArray& jpeg) {
    static std::vector<unsigned char> pixels;
    PlainLibjpegDecode(jpeg, pixels);
    return pixels.size();
}

// The engine a picture window decodes through: its pixel cache gives the
// memory the previous turn let go to the next.
TPictureEngine& Engine() {
    static TPictureEngine engine;
    return engine;
}

std::size_t PictureDecode(const TJPEGImage& loaded) {
    // Let go of the pixels the previous turn kept, so that this one decodes.
    Engine().Pixels().Forget(loaded.Data()->CacheKey(JPEGPixelFormat()));
    return JPEGFullPixels(loaded.Data(), JPEGPixelFormat(), {}, Engine().Context())->pixels.size();
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_JpegDecodeRatio(benchmark::State& state) {
    const QByteArray jpeg = EncodePhotoJpeg(kWidth, kHeight, 90);
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    TJPEGImage loaded;
    loaded.LoadFromStream(buffer);
    double pictureSeconds = 0;
    double plainSeconds = 0;
    bool pictureFirst = true;
    for (auto _ : state) {
        // Alternate the order so that neither side always runs with a warm cache.
        for (int turn = 0; turn < 2; ++turn) {
            const auto start = std::chrono::steady_clock::now();
            if (pictureFirst == (turn == 0)) {
                benchmark::DoNotOptimize(PictureDecode(loaded));
                pictureSeconds += Seconds(std::chrono::steady_clock::now() - start);
            } else {
                benchmark::DoNotOptimize(PlainDecode(jpeg));
                plainSeconds += Seconds(std::chrono::steady_clock::now() - start);
            }
        }
        pictureFirst = !pictureFirst;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ratio"] = pictureSeconds / plainSeconds;
    state.counters["picture_ms"] = 1000 * pictureSeconds / runs;
    state.counters["plain_ms"] = 1000 * plainSeconds / runs;
    state.counters["megapixels"] = kWidth * kHeight / 1e6;
}

BENCHMARK(BM_JpegDecodeRatio)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
