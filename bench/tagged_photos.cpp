// Photos carrying a Display P3 profile against the same photos untagged, in
// the same run, on the engine's shared colour transforms: "ratio" is tagged
// time / untagged time. Thumbnails (160 x 120, rendered straight from the
// rows: only the drawn pixels are converted); the full-size pixels a picture
// window keeps, alone and with the window's fitted view drawn from them (its
// pixels converted as drawn); and the whole picture as RGB rows, every pixel
// converted, as quimbly-render decode writes it. Distinct photo-like 12 MP
// pictures, 4 by default (QUIMBLY_BENCH_PHOTOS sets another number). Times
// are the CPU time of the thread doing the work; "cores" is the machine's.
#include <benchmark/benchmark.h>

#include <QThread>
#include <QtGlobal>
#include <algorithm>
#include <ctime>
#include <vector>

#include "drawing/placement.h"
#include "drawing/stretch_draw.h"
#include "bench/photo_files.h"
#include "engine/picture_engine.h"
#include "picture/jpeg_pixels.h"
#include "tests/support/colour_fixtures.h"
#include "tests/support/jpeg_fixtures.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

const std::vector<QByteArray>& Photos() {
    static const std::vector<QByteArray> photos = bench::PhotoJpegs(bench::PhotoCount(4, 1000));
    return photos;
}

double ThreadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

TPictureEngine::TSettings BenchSettings() {
    TPictureEngine::TSettings settings = TPictureEngine::TSettings::FromEnvironment();
    settings.thumbnailFolder.clear();
    return settings;
}

QImage Fitted(const TJPEGDataPtr& data, QSize box, TPictureEngine& engine, bool full) {
    const QRect placement = PlacementRect(data->width, data->height, box.width(), box.height(),
                                          {.center = true, .proportional = true});
    const QRect area(QPoint(0, 0), placement.size());
    if (full) {
        engine.Pixels().Forget(data->CacheKey(TJPEGPixelFormat::jf24Bit));  // decoded afresh
        const TBitmapImagePtr pixels = JPEGFullPixels(data, TJPEGPixelFormat::jf24Bit, {}, engine.Context());
        return StretchPart(*pixels, placement.size(), area);
    }
    bool finished = false;
    return JPEGRenderPart(data, TJPEGPixelFormat::jf24Bit, placement.size(), area, {}, finished, engine.Context());
}

// Runs work on the untagged and the tagged picture of each photo in turn,
// alternating which goes first, and reports the times.
template <typename Work>
void Compare(benchmark::State& state, Work work) {
    std::vector<TJPEGDataPtr> untagged, tagged;
    const QByteArray profile = DisplayP3Profile();
    for (const QByteArray& photo : Photos()) {
        untagged.push_back(LoadedJpegData(photo));
        tagged.push_back(LoadedJpegData(WithIccProfile(photo, profile)));
    }
    TPictureEngine engine(BenchSettings());
    work(tagged.front(), engine);  // the transform is made once per run, not per picture
    double untaggedSeconds = 0, taggedSeconds = 0;
    bool taggedFirst = false;
    for (auto _ : state) {
        for (std::size_t i = 0; i < untagged.size(); ++i) {
            for (int turn = 0; turn < 2; ++turn) {
                const bool taggedNow = taggedFirst == (turn == 0);
                const double start = ThreadSeconds();
                work(taggedNow ? tagged[i] : untagged[i], engine);
                (taggedNow ? taggedSeconds : untaggedSeconds) += ThreadSeconds() - start;
            }
            taggedFirst = !taggedFirst;
        }
    }
    const double pictures = static_cast<double>(state.iterations() * untagged.size());
    state.counters["ratio"] = taggedSeconds / untaggedSeconds;
    state.counters["tagged_ms"] = 1000 * taggedSeconds / pictures;
    state.counters["untagged_ms"] = 1000 * untaggedSeconds / pictures;
    state.counters["cores"] = QThread::idealThreadCount();
}

void BM_TaggedThumbnails(benchmark::State& state) {
    Compare(state, [](const TJPEGDataPtr& data, TPictureEngine& engine) {
        benchmark::DoNotOptimize(Fitted(data, QSize(160, 120), engine, false).constBits());
    });
}

void BM_TaggedFullPixels(benchmark::State& state) {
    Compare(state, [](const TJPEGDataPtr& data, TPictureEngine& engine) {
        engine.Pixels().Forget(data->CacheKey(TJPEGPixelFormat::jf24Bit));
        benchmark::DoNotOptimize(
            JPEGFullPixels(data, TJPEGPixelFormat::jf24Bit, {}, engine.Context())->pixels.data());
    });
}

void BM_TaggedPictureWindow(benchmark::State& state) {
    Compare(state, [](const TJPEGDataPtr& data, TPictureEngine& engine) {
        benchmark::DoNotOptimize(Fitted(data, QSize(1600, 1200), engine, true).constBits());
    });
}

void BM_TaggedRgbRows(benchmark::State& state) {
    Compare(state, [](const TJPEGDataPtr& data, TPictureEngine&) {
        int bits = 0;
        benchmark::DoNotOptimize(JPEGRgbImage(*data, TJPEGPixelFormat::jf24Bit, bits).constBits());
    });
}

BENCHMARK(BM_TaggedThumbnails)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaggedFullPixels)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaggedPictureWindow)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaggedRgbRows)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
