// The first page of thumbnails after a selection, through the real main
// window on the offscreen platform, with distinct photo-like 12-megapixel
// JPEG files (4000 x 3000, quality 90). Each figure is the time from the
// selection (the file list reporting it) to the first page painted: every
// thumbnail whose centre is in view shows its picture, not the strip's
// background.
//   first_s:    select all in a folder never seen (nothing kept); target <= 0.35 s;
//   reselect_s: one file, then all again, every thumbnail kept; target <= 0.1 s;
//   restart_s:  quit, start again with the same cache folder (a fresh process:
//               the kept thumbnails come from disk), select all; target <= 0.1 s.
// The baseline, measured in the same run: libjpeg decoding the first page's
// files once, one after another, on one core (page_floor_s); *_x is each
// figure against it. Between the first visit and the others the strip is paged
// through to its end, so that every thumbnail is kept.
//
// 20 files by default (made once, kept in the temporary folder);
// QUIMBLY_BENCH_PHOTOS=300 for the full strip (a first run takes minutes to
// make them): its limit message is part of each figure (dismissed as soon as
// it shows; the page paints behind it, but is looked at only after it).
// QT_LOGGING_RULES=quimbly.strip=true shows where each rebuild's time goes. XDG_CACHE_HOME and XDG_CONFIG_HOME point into a temporary folder
// of the run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "app/startup.h"
#include "bench/headless_program.h"
#include "bench/photo_files.h"
#include "bench/strip_session.h"
#include "browser/frm_main.h"
#include "engine/picture_engine.h"
#include "tests/support/test_engine.h"
#include "toolkit/directory_list_box.h"
#include "toolkit/file_list_box.h"
#include "toolkit/image.h"

namespace {

using namespace bench;


// Selects names as the user does in the file list; the time until the page in
// view is painted, or a negative figure when it never is.
double FirstPage(TPaintWatch& paints, const QStringList& names) {
    QScrollArea& strip = *frmMain->scbGrh;
    QElapsedTimer timer;
    timer.start();
    frmMain->lstFile->SelectNames(names);
    paints.painted = true;
    if (!TurnUntilPainted(paints, [&] { return PageDrawn(strip); }))
        return -1;
    return Seconds(timer);
}

// Back at the strip's start once every decoding has ended: then every
// thumbnail is kept.
bool SettleAtTheStart() {
    frmMain->scbGrh->horizontalScrollBar()->setValue(0);
    return TurnUntil([] { return TestEngine().Scheduler().Pending() == 0; });
}

// "first": the first visit, paging through, one file, all again. "restart":
// all, in a fresh process.
int RunSession(const QString& phase, const QString& folder, int count, int& argc, char** argv) {
    // Both sessions keep thumbnails in the run's cache folder (the parent's).
    THeadlessProgram program(argc, argv, qgetenv("XDG_CACHE_HOME"));
    QTemporaryDir programFolder;
    StartUp(TestEngine(), {programFolder.path() + u'/', {}});
    const QStringList names = bench::PhotoFileNames(count);
    TPaintWatch paints;
    bool ok = ShowFolder(folder, count, "bench_first_page");
    if (ok && phase == QStringLiteral("first")) {
        const double first = FirstPage(paints, names);
        ok = first > 0 && PageThrough(paints) && SettleAtTheStart() && FirstPage(paints, {names.first()}) > 0;
        const double reselect = ok ? FirstPage(paints, names) : -1;
        ok = ok && reselect > 0;
        Report("first_s", first);
        Report("reselect_s", reselect);
    } else if (ok) {
        const double restart = FirstPage(paints, names);
        ok = restart > 0;
        Report("restart_s", restart);
    }
    ShutDown();
    std::fflush(stdout);
    return ok ? 0 : 1;
}

// ---- the benchmark's process ----

struct TRun {
    QString folder;
    int count = 0;
};

TRun* g_run = nullptr;

void BM_FirstPage(benchmark::State& state) {
    const int pageFiles = std::min(kPageThumbnails, g_run->count);
    for (auto _ : state) {
        const TSessionHome home;
        state.counters["load_before"] = LoadAverage();
        const double floorBefore = bench::LibjpegFloorSeconds(g_run->folder, pageFiles);
        auto figures = Session("first", g_run->folder, g_run->count);
        const auto restart = Session("restart", g_run->folder, g_run->count);
        const double floorAfter = bench::LibjpegFloorSeconds(g_run->folder, pageFiles);
        state.counters["load_after"] = LoadAverage();
        if (figures.empty() || restart.empty() || floorBefore <= 0 || floorAfter <= 0) {
            state.SkipWithError("a session of the program failed");
            return;
        }
        figures.insert(restart.begin(), restart.end());
        const double floor = (floorBefore + floorAfter) / 2;
        state.SetIterationTime(figures["first_s"] + figures["reselect_s"] + figures["restart_s"]);
        state.counters["page_floor_s"] = floor;
        for (const char* visit : {"first", "reselect", "restart"}) {
            state.counters[std::string(visit) + "_s"] = figures[std::string(visit) + "_s"];
            state.counters[std::string(visit) + "_x"] = figures[std::string(visit) + "_s"] / floor;
        }
    }
    state.counters["files"] = g_run->count;
    state.counters["cores"] = QThread::idealThreadCount();
}

BENCHMARK(BM_FirstPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (const auto session = SessionArguments(argc, argv)) {
        int programArgc = 1;
        return RunSession(session->phase, session->folder, session->count, programArgc, argv);
    }
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    TRun run;
    run.count = bench::PhotoCount(20, TfrmMain::MaxPictures);
    run.folder = bench::PreparePhotoFolder(run.count);
    if (run.folder.isEmpty()) {
        std::fprintf(stderr, "bench_first_page: cannot make the files\n");
        return 1;
    }
    g_run = &run;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
