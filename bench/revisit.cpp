// A folder visited again, through the real main window on the offscreen
// platform, with distinct photo-like 12-megapixel JPEG files (4000 x 3000,
// quality 90) against libjpeg decoding every file once, one after another,
// on one core, in the same run (the floor; measured before and after the
// visits, the ratios use the mean):
//   first_x:   select all, page through the strip until every thumbnail has
//              been drawn; target <= 0.5;
//   again_x:   click one file (its thumbnail drawn), select all again, page
//              through; target <= 0.05;
//   restart_x: quit, start again with the same cache and config folders (a
//              fresh process: nothing kept in memory helps), select all,
//              page through; target <= 0.05.
// Whole-process resident memory of the program's process:
//   drawn_mib:  every thumbnail drawn, no picture window open; target <= 200;
//   closed_mib: open all, then close all, 3 s later; target <= drawn_mib + 64.
// Each visit times the program's own work, from the selection to the last
// page drawn; a page counts as drawn when the centre of every thumbnail in
// view shows the picture, not the strip's background. On a busy machine the
// wall-clock ratios move with the load; *_cpu_x, the processor time of every
// thread of the program against the floor's (before the visits), shows the
// work itself.
//
// XDG_CACHE_HOME and XDG_CONFIG_HOME point into a temporary folder of the run.
// 300 files by default, the folder of the figures we compare with (made once,
// kept in the temporary folder; a first run takes minutes to make them);
// QUIMBLY_BENCH_PHOTOS=30 for a quicker run. Every ratio is per file; the
// memory figures grow with the count.
//
// QUIMBLY_BENCH_RATIO=2 (or 1.5) runs the program's sessions on a screen of
// that device pixel ratio, as a desktop scaled to 200 % gives (applied as
// QT_SCALE_FACTOR): every thumbnail is drawn on its 320 x 240 device pixels,
// the same targets hold. Unset, 1: a screen of one device pixel per pixel.
// The counter device_ratio is the ratio the main window had.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "bench/headless_program.h"
#include "bench/photo_files.h"
#include "bench/strip_session.h"
#include "browser/frm_main.h"
#include "browser/picture_window.h"
#include "engine/decode_scheduler.h"
#include "toolkit/directory_list_box.h"
#include "toolkit/file_list_box.h"
#include "toolkit/image.h"
#include "engine/picture_engine.h"
#include "tests/support/test_engine.h"

namespace {

using namespace bench;

// ---- the program's process: one session, its figures on standard output ----

// A visit: each selection in turn (as the user makes it in the file list),
// paging through the strip after each.
bool Visit(TPaintWatch& paints, const std::vector<QStringList>& selections, const char* figure) {
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = bench::ProcessCpuSeconds();
    for (const QStringList& names : selections) {
        frmMain->lstFile->SelectNames(names);
        if (!PageThrough(paints))
            return false;
    }
    Report(figure, Seconds(timer));
    Report((std::string(figure) + "_cpu").c_str(), bench::ProcessCpuSeconds() - cpuStart);
    return true;
}

void ReportMemory(const char* figure) {
    Report(figure, bench::StatusMiB("VmRSS"));
    Report((std::string(figure) + "_anon").c_str(), bench::StatusMiB("RssAnon"));
}

// Open all until every window has painted its box with nothing left to wait
// for (a box waiting for its pixels shows only its background), then close all.
bool OpenAllThenCloseAll(TPaintWatch& paints) {
    QElapsedTimer timer;
    timer.start();
    paints.Clear();
    frmMain->mnuImgOpenClick(frmMain);
    const bool shown = TurnUntil([&] {
        for (int i = 0; i < frmMain->intViewCount; ++i) {
            const TImage* box = static_cast<TPictureWindow*>(frmMain->frmView[i])->Box();
            if (!paints.Saw(box) || box->DecodingPending())
                return false;
        }
        return TestEngine().Scheduler().Pending() == 0;
    });
    Report("open_all_s", Seconds(timer));
    Report("windows", frmMain->intViewCount);
    Report("open_all_peak_mib", bench::StatusMiB("VmHWM"));
    frmMain->mnuImgCClick(frmMain);
    return shown;
}

// The device pixel ratio QUIMBLY_BENCH_RATIO asks for, as text QT_SCALE_FACTOR
// takes; empty when unset. Anything but a number from 1 to 4 is refused.
std::optional<QByteArray> RatioSetting() {
    const QByteArray text = qgetenv("QUIMBLY_BENCH_RATIO");
    if (text.isEmpty())
        return QByteArray();
    bool ok = false;
    const double ratio = text.toDouble(&ok);
    if (!ok || !(ratio >= 1 && ratio <= 4))
        return std::nullopt;
    return text;
}

// "first": first visit, visit again, open all and close all. "restart": the
// visit after starting again.
int RunSession(const QString& phase, const QString& folder, int count, int& argc, char** argv) {
    // Before the application object, which reads the scale.
    if (const QByteArray ratio = RatioSetting().value_or(QByteArray()); !ratio.isEmpty())
        qputenv("QT_SCALE_FACTOR", ratio);
    // Both sessions keep thumbnails in the run's cache folder (the parent's).
    THeadlessProgram program(argc, argv, qgetenv("XDG_CACHE_HOME"));
    QTemporaryDir programFolder;
    StartUp(TestEngine(), {programFolder.path() + u'/', {}});
    const QStringList names = bench::PhotoFileNames(count);
    TPaintWatch paints;
    bool ok = ShowFolder(folder, count, "bench_revisit");
    Report("device_ratio", frmMain->devicePixelRatioF());
    Report("start_mib", bench::StatusMiB("VmRSS"));
    if (ok && phase == QStringLiteral("first")) {
        ok = Visit(paints, {names}, "first_s");
        ReportMemory("drawn_mib");
        ok = ok && Visit(paints, {{names.first()}, names}, "again_s");
        ok = ok && OpenAllThenCloseAll(paints);
        TurnFor(3000);
        ReportMemory("closed_mib");
    } else if (ok) {
        ok = Visit(paints, {names}, "restart_s");
        ReportMemory("restart_drawn_mib");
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

double FolderMiB(const QString& folder) {
    qint64 bytes = 0;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        bytes += QFileInfo(files.next()).size();
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

void BM_Revisit(benchmark::State& state) {
    for (auto _ : state) {
        const TSessionHome home;
        state.counters["load_before"] = LoadAverage();
        double floorCpu = 0;
        const double floorBefore = bench::LibjpegFloorSeconds(g_run->folder, g_run->count, &floorCpu);
        auto figures = Session("first", g_run->folder, g_run->count);
        const auto restart = Session("restart", g_run->folder, g_run->count);
        const double floorAfter = bench::LibjpegFloorSeconds(g_run->folder, g_run->count);
        state.counters["load_after"] = LoadAverage();
        if (figures.empty() || restart.empty() || floorBefore <= 0 || floorAfter <= 0) {
            state.SkipWithError("a session of the program failed");
            return;
        }
        const QByteArray asked = RatioSetting().value_or(QByteArray());
        if (figures["device_ratio"] != (asked.isEmpty() ? 1.0 : asked.toDouble())) {
            state.SkipWithError("the main window did not have the device pixel ratio asked for");
            return;
        }
        figures.insert(restart.begin(), restart.end());
        const double floor = (floorBefore + floorAfter) / 2;
        state.SetIterationTime(figures["first_s"] + figures["again_s"] + figures["restart_s"]);
        state.counters["floor_s"] = floor;
        state.counters["floor_cpu_s"] = floorCpu;
        state.counters["floor_spread"] = floorAfter / floorBefore;
        for (const char* visit : {"first", "again", "restart"}) {
            state.counters[std::string(visit) + "_s"] = figures[std::string(visit) + "_s"];
            state.counters[std::string(visit) + "_x"] = figures[std::string(visit) + "_s"] / floor;
            state.counters[std::string(visit) + "_cpu_x"] = figures[std::string(visit) + "_s_cpu"] / floorCpu;
        }
        for (const char* figure : {"start_mib", "drawn_mib", "drawn_mib_anon", "closed_mib", "closed_mib_anon",
                                   "restart_drawn_mib", "open_all_s", "open_all_peak_mib", "windows"})
            state.counters[figure] = figures[figure];
        state.counters["device_ratio"] = figures["device_ratio"];
        state.counters["closed_over_drawn_mib"] = figures["closed_mib"] - figures["drawn_mib"];
        state.counters["cache_mib"] = FolderMiB(home.Cache());
    }
    state.counters["files"] = g_run->count;
    qint64 fileBytes = 0;
    for (const QString& name : bench::PhotoFileNames(g_run->count))
        fileBytes += QFileInfo(g_run->folder + u'/' + name).size();
    state.counters["files_mib"] = static_cast<double>(fileBytes) / (1024.0 * 1024.0);
    state.counters["cores"] = QThread::idealThreadCount();
}

BENCHMARK(BM_Revisit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (const auto session = SessionArguments(argc, argv)) {
        int programArgc = 1;
        return RunSession(session->phase, session->folder, session->count, programArgc, argv);
    }
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    if (!RatioSetting()) {
        std::fprintf(stderr, "bench_revisit: QUIMBLY_BENCH_RATIO must be a number from 1 to 4\n");
        return 2;
    }
    TRun run;
    run.count = bench::PhotoCount(300, TfrmMain::MaxPictures);
    run.folder = bench::PreparePhotoFolder(run.count);
    if (run.folder.isEmpty()) {
        std::fprintf(stderr, "bench_revisit: cannot make the files\n");
        return 1;
    }
    g_run = &run;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
