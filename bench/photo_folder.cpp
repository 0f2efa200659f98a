// A folder of distinct photo-like 12-megapixel JPEG files (4000 x 3000,
// quality 90) through the real main window, against libjpeg decoding every
// file once, one after another, on one core, into a reused buffer, in the
// same run (the baseline):
//   strip:    select all, then page through the strip until every thumbnail
//             has been drawn; target ratio <= 0.75;
//   open_all: select all, then open all straight away until every window
//             shows its picture; target ratio <= 1.0, the interface never
//             blocked more than 100 ms at a stretch.
// Memory, over the files' own bytes: peak_mib during each scenario (target
// <= 800 MiB), drawn_mib with every thumbnail drawn and no window open
// (target <= 300 MiB).
//
// The default run makes 16 files (a few seconds each to encode, kept in the
// temporary folder between runs); QUIMBLY_BENCH_PHOTOS=100 gives the full
// figure of 100 files. Every ratio is per file, so it holds for either count;
// the memory figures grow with the count only up to the pixel cache's budget.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "bench/headless_program.h"
#include "bench/photo_files.h"
#include "bench/strip_session.h"
#include "browser/frm_main.h"
#include "browser/picture_window.h"
#include "engine/decode_scheduler.h"
#include "picture/jpeg_image.h"
#include "tests/support/jpeg_fixtures.h"
#include "toolkit/application.h"
#include "toolkit/directory_list_box.h"
#include "toolkit/file_list_box.h"
#include "toolkit/image.h"
#include "engine/picture_engine.h"
#include "tests/support/test_engine.h"

namespace {

using bench::PhotoFileName;
using bench::StatusMiB;

void ResetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// The baseline: libjpeg with the program's settings (float IDCT, block
// smoothing, fancy upsampling, BGR rows), every file once, one after another,
// into one buffer reused for every file.
double DecodeEachOnce(const std::vector<QByteArray>& files) {
    QElapsedTimer timer;
    timer.start();
    std::vector<unsigned char> pixels;
    for (const QByteArray& jpeg : files) {
        PlainLibjpegDecode(jpeg, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    return static_cast<double>(timer.nsecsElapsed()) * 1e-9;
}

// Watches the event loop: the longest time between two of its turns.
class StallWatch {
public:
    StallWatch() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, clock_.restart());
        });
    }
    void Start() {
        longest_ = 0;
        clock_.start();
        timer_.start();
    }
    qint64 StopMs() {
        timer_.stop();
        return std::max(longest_, clock_.elapsed());
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

bool Decoded(const TImage* box) {
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(box->Picture()->Graphic());
    return !jpeg || jpeg->IsDecoded();
}

// Turns the event loop until condition holds (at most 2 minutes).
bool TurnUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 120000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!condition())
            QThread::usleep(500);
    }
    return true;
}

struct Run {
    QString folder;
    int count = 0;
    double filesMiB = 0;
    std::vector<QByteArray> files;
    double baselineSeconds = 0;
};

Run* g_run = nullptr;

double MiBOverFiles(double rss, double before) { return rss - before - g_run->filesMiB; }

// Selects this run's files (the folder may hold those of a larger run too).
void SelectAllAndRebuild() {
    for (int i = 0; i < frmMain->lstFile->count(); ++i)
        frmMain->lstFile->item(i)->setSelected(i < g_run->count);
    frmMain->ShowThumbnails();
}

void BM_Strip(benchmark::State& state) {
    for (auto _ : state) {
        frmMain->mnuImgCClick(frmMain);
        frmMain->lstFile->clearSelection();
        frmMain->ShowThumbnails();  // nothing kept from before
        g_run->baselineSeconds = DecodeEachOnce(g_run->files);
        const double before = StatusMiB("VmRSS");
        ResetPeakMemory();
        QElapsedTimer timer;
        timer.start();
        SelectAllAndRebuild();
        QScrollArea* strip = frmMain->scbGrh;
        QScrollBar* bar = strip->horizontalScrollBar();
        for (int position = 0;; position += strip->viewport()->width()) {
            bar->setValue(std::min(position, bar->maximum()));
            strip->viewport()->repaint();
            const QRect visible(strip->widget()->mapFrom(strip->viewport(), QPoint(0, 0)), strip->viewport()->size());
            TurnUntil([&] {
                for (int i = 0; i < frmMain->intThumbCount; ++i)
                    if (frmMain->imgThumb[i]->geometry().intersects(visible) && !Decoded(frmMain->imgThumb[i]))
                        return false;
                return true;
            });
            if (position >= bar->maximum())
                break;
        }
        const double seconds = static_cast<double>(timer.nsecsElapsed()) * 1e-9;
        state.SetIterationTime(seconds);
        state.counters["ratio"] = seconds / g_run->baselineSeconds;
        state.counters["baseline_ms"] = 1e3 * g_run->baselineSeconds;
        state.counters["peak_mib"] = MiBOverFiles(StatusMiB("VmHWM"), before);
        state.counters["drawn_mib"] = MiBOverFiles(StatusMiB("VmRSS"), before);
        int drawn = 0;
        for (int i = 0; i < frmMain->intThumbCount; ++i)
            drawn += Decoded(frmMain->imgThumb[i]) ? 1 : 0;
        state.counters["drawn"] = drawn;
    }
    state.counters["files"] = g_run->count;
    state.counters["cores"] = QThread::idealThreadCount();
}

void BM_OpenAll(benchmark::State& state) {
    for (auto _ : state) {
        frmMain->mnuImgCClick(frmMain);
        frmMain->lstFile->clearSelection();
        frmMain->ShowThumbnails();
        g_run->baselineSeconds = DecodeEachOnce(g_run->files);
        const double before = StatusMiB("VmRSS");
        ResetPeakMemory();
        StallWatch stalls;
        QElapsedTimer timer;
        timer.start();
        SelectAllAndRebuild();
        stalls.Start();
        QElapsedTimer handler;
        handler.start();
        frmMain->mnuImgOpenClick(frmMain);
        state.counters["open_all_handler_ms"] = static_cast<double>(handler.elapsed());
        TurnUntil([&] {
            for (int i = 0; i < frmMain->intViewCount; ++i)
                if (!Decoded(static_cast<TPictureWindow*>(frmMain->frmView[i])->Box()))
                    return false;
            return TestEngine().Scheduler().Pending() == 0;
        });
        const double seconds = static_cast<double>(timer.nsecsElapsed()) * 1e-9;
        state.SetIterationTime(seconds);
        state.counters["ratio"] = seconds / g_run->baselineSeconds;
        state.counters["baseline_ms"] = 1e3 * g_run->baselineSeconds;
        state.counters["longest_stall_ms"] = static_cast<double>(stalls.StopMs());
        state.counters["peak_mib"] = MiBOverFiles(StatusMiB("VmHWM"), before);
        state.counters["windows"] = frmMain->intViewCount;
        frmMain->mnuImgCClick(frmMain);
    }
    state.counters["files"] = g_run->count;
    state.counters["cores"] = QThread::idealThreadCount();
}

BENCHMARK(BM_Strip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    THeadlessProgram program(argc, argv);

    Run run;
    run.count = bench::PhotoCount(16, TfrmMain::MaxPictures);
    run.folder = bench::PreparePhotoFolder(run.count);
    if (run.folder.isEmpty()) {
        std::fprintf(stderr, "bench_photo_folder: cannot make the files\n");
        return 1;
    }
    for (int i = 0; i < run.count; ++i) {
        QFile file(run.folder + u'/' + PhotoFileName(i));
        if (file.open(QIODevice::ReadOnly))
            run.files.push_back(file.readAll());
        run.filesMiB += static_cast<double>(run.files.back().size()) / (1024.0 * 1024.0);
    }
    g_run = &run;

    QTemporaryDir programFolder;
    StartUp(TestEngine(), {programFolder.path() + u'/', {}});
    bench::ShowMainWindowAt1280x800();
    frmMain->trvDir->SetCurrentFolder(run.folder);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ShutDown();
    return 0;
}
