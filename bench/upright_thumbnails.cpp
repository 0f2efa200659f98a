// Thumbnails of photos a camera stored turned (Exif orientation 3, 6 or 8)
// against the same photos stored upright, in the same run: each rendered
// straight from the decoder's rows at the strip's 160 x 120, as the strip does.
// "ratio" is turned time / upright time (the target is about 1.0); "floor" is
// upright thumbnail time / plain libjpeg decoding the whole photo into a
// reused buffer. Then the full-size pixels of a window, turned against
// upright. Distinct photo-like 12 MP pictures, 8 by default
// (QUIMBLY_BENCH_PHOTOS sets another number). Times are the CPU time of the
// thread doing the work.
#include <benchmark/benchmark.h>

#include <QtGlobal>
#include <algorithm>
#include <ctime>
#include <vector>

#include "picture/jpeg_pixels.h"
#include "engine/pixel_cache.h"
#include "drawing/placement.h"
#include "tests/support/jpeg_fixtures.h"
#include "bench/photo_files.h"
#include "engine/picture_engine.h"
#include "tests/support/test_engine.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

const std::vector<QByteArray>& Photos() {
    static const std::vector<QByteArray> photos = bench::PhotoJpegs(bench::PhotoCount(8, 1000));
    return photos;
}

// The thumbnail as the strip renders it: placed in 160 x 120, from the rows.
void Thumbnail(const TJPEGDataPtr& data) {
    const QRect placement = PlacementRect(data->width, data->height, 160, 120, {.center = true, .proportional = true});
    const QRect area(QPoint(0, 0), placement.size());
    bool finished = false;
    const QImage part = JPEGRenderPart(data, TJPEGPixelFormat::jf24Bit, placement.size(), area, {}, finished);
    if (!finished || part.size() != placement.size())
        std::abort();
    benchmark::DoNotOptimize(part.constBits());
}

// CPU time of this thread, which does all the work measured: on a machine
// shared with other work, wall time would measure the others too.
double ThreadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

void BM_UprightThumbnails(benchmark::State& state) {
    const int orientation = static_cast<int>(state.range(0));
    std::vector<TJPEGDataPtr> upright, turned;
    for (const QByteArray& photo : Photos()) {
        upright.push_back(LoadedJpegData(photo));
        turned.push_back(LoadedJpegData(WithExifOrientation(photo, orientation)));
    }
    std::vector<unsigned char> plainPixels;
    double uprightSeconds = 0, turnedSeconds = 0, plainSeconds = 0;
    bool turnedFirst = false;
    for (auto _ : state) {
        for (std::size_t i = 0; i < upright.size(); ++i) {
            // Alternate the order so that neither side always runs second.
            for (int turn = 0; turn < 2; ++turn) {
                const bool turnedNow = turnedFirst == (turn == 0);
                const double start = ThreadSeconds();
                Thumbnail(turnedNow ? turned[i] : upright[i]);
                (turnedNow ? turnedSeconds : uprightSeconds) += ThreadSeconds() - start;
            }
            turnedFirst = !turnedFirst;
        }
        const double start = ThreadSeconds();
        for (const QByteArray& photo : Photos())
            PlainLibjpegDecode(photo, plainPixels);
        plainSeconds += ThreadSeconds() - start;
    }
    const double thumbnails = static_cast<double>(state.iterations() * upright.size());
    state.counters["ratio"] = turnedSeconds / uprightSeconds;
    state.counters["floor"] = uprightSeconds / plainSeconds;
    state.counters["turned_ms"] = 1000 * turnedSeconds / thumbnails;
    state.counters["upright_ms"] = 1000 * uprightSeconds / thumbnails;
    state.counters["plain_ms"] = 1000 * plainSeconds / thumbnails;
    state.counters["photos"] = static_cast<double>(upright.size());
}

// The full-size pixels a picture window or the slide show keeps in the cache,
// turned against upright: "ratio" is turned time / upright time.
void BM_UprightFullPixels(benchmark::State& state) {
    const int orientation = static_cast<int>(state.range(0));
    const QByteArray& photo = Photos().front();
    const TJPEGDataPtr upright = LoadedJpegData(photo);
    const TJPEGDataPtr turned = LoadedJpegData(WithExifOrientation(photo, orientation));
    TPictureEngine::TSettings settings = TPictureEngine::TSettings::FromEnvironment();
    settings.thumbnailFolder.clear();
    TPictureEngine engine(settings);  // a picture window's cache
    double uprightSeconds = 0, turnedSeconds = 0;
    bool turnedFirst = false;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool turnedNow = turnedFirst == (turn == 0);
            const TJPEGDataPtr& data = turnedNow ? turned : upright;
            engine.Pixels().Forget(data->CacheKey(TJPEGPixelFormat::jf24Bit));  // decoded afresh
            const double start = ThreadSeconds();
            benchmark::DoNotOptimize(
                JPEGFullPixels(data, TJPEGPixelFormat::jf24Bit, {}, engine.Context())->pixels.data());
            (turnedNow ? turnedSeconds : uprightSeconds) += ThreadSeconds() - start;
        }
        turnedFirst = !turnedFirst;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ratio"] = turnedSeconds / uprightSeconds;
    state.counters["turned_ms"] = 1000 * turnedSeconds / runs;
    state.counters["upright_ms"] = 1000 * uprightSeconds / runs;
}

BENCHMARK(BM_UprightThumbnails)->ArgName("orientation")->Arg(3)->Arg(6)->Arg(8)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UprightFullPixels)->ArgName("orientation")->Arg(3)->Arg(6)->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
