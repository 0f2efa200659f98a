// The first visit of a folder of photos carrying a Display P3 profile against
// the same photos untagged, through the real main window on the offscreen
// platform: select all, page through the strip until every thumbnail has been
// drawn, each visit in a fresh process with empty cache folders. "ratio" is
// the processor time of every thread of the tagged visits over that of the
// untagged ones (target <= 1.05); "wall_ratio" the same for wall-clock time,
// which moves with the machine's load. The two folders are visited in turn,
// untagged, tagged, tagged, untagged, so that a drift of the load counts for
// both. Distinct photo-like 12 MP JPEGs (4000 x 3000, quality 90), 300 by
// default (the folder of the other strip benchmarks, kept in the temporary
// folder; the tagged copies are made once beside it); QUIMBLY_BENCH_PHOTOS
// sets another number.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "app/startup.h"
#include "bench/headless_program.h"
#include "bench/photo_files.h"
#include "bench/strip_session.h"
#include "browser/frm_main.h"
#include "tests/support/colour_fixtures.h"
#include "tests/support/test_engine.h"
#include "toolkit/directory_list_box.h"
#include "toolkit/file_list_box.h"

namespace {

using namespace bench;

// ---- the program's process: one first visit, its figures on standard output ----

int RunSession(const QString& folder, int count, int& argc, char** argv) {
    THeadlessProgram program(argc, argv, qgetenv("XDG_CACHE_HOME"));
    QTemporaryDir programFolder;
    StartUp(TestEngine(), {programFolder.path() + u'/', {}});
    const QStringList names = bench::PhotoFileNames(count);
    TPaintWatch paints;
    bool ok = ShowFolder(folder, count, "bench_tagged_first_visit");
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = bench::ProcessCpuSeconds();
    frmMain->lstFile->SelectNames(names);
    ok = ok && PageThrough(paints);
    Report("visit_s", Seconds(timer));
    Report("visit_cpu_s", bench::ProcessCpuSeconds() - cpuStart);
    ShutDown();
    std::fflush(stdout);
    return ok ? 0 : 1;
}

// ---- the benchmark's process ----

// The photos of folder with a Display P3 profile embedded, in a folder beside
// it; empty when they cannot be made.
QString PrepareTaggedFolder(const QString& folder, int count) {
    const QString tagged = QDir::tempPath() + QStringLiteral("/quimbly-bench-photos-4000x3000-q90-p3-v1");
    const QString complete = tagged + QStringLiteral("/complete-%1").arg(count);
    if (QFile::exists(complete))
        return tagged;
    QDir().mkpath(tagged);
    const QByteArray profile = DisplayP3Profile();
    for (const QString& name : bench::PhotoFileNames(count)) {
        if (QFile::exists(tagged + u'/' + name))
            continue;
        QFile in(folder + u'/' + name);
        QSaveFile out(tagged + u'/' + name);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) ||
            out.write(WithIccProfile(in.readAll(), profile)) < 0 || !out.commit())
            return {};
    }
    QFile marker(complete);
    return marker.open(QIODevice::WriteOnly) ? tagged : QString();
}

struct TRun {
    QString untagged;
    QString tagged;
    int count = 0;
};

TRun* g_run = nullptr;

// One first visit of folder with empty cache and config folders.
std::map<std::string, double> FirstVisit(const QString& folder, int count) {
    const TSessionHome home;
    return Session("first", folder, count);
}

void BM_TaggedFirstVisit(benchmark::State& state) {
    for (auto _ : state) {
        state.counters["load_before"] = LoadAverage();
        double cpu[2] = {0, 0}, wall[2] = {0, 0};
        for (const bool tagged : {false, true, true, false}) {
            const auto figures = FirstVisit(tagged ? g_run->tagged : g_run->untagged, g_run->count);
            if (figures.empty()) {
                state.SkipWithError("a session of the program failed");
                return;
            }
            cpu[tagged] += figures.at("visit_cpu_s");
            wall[tagged] += figures.at("visit_s");
        }
        state.counters["load_after"] = LoadAverage();
        state.SetIterationTime(wall[0] + wall[1]);
        state.counters["ratio"] = cpu[1] / cpu[0];
        state.counters["wall_ratio"] = wall[1] / wall[0];
        state.counters["tagged_cpu_s"] = cpu[1] / 2;
        state.counters["untagged_cpu_s"] = cpu[0] / 2;
    }
    state.counters["files"] = g_run->count;
    state.counters["cores"] = QThread::idealThreadCount();
}

BENCHMARK(BM_TaggedFirstVisit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (const auto session = SessionArguments(argc, argv)) {
        int programArgc = 1;
        return RunSession(session->folder, session->count, programArgc, argv);
    }
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    TRun run;
    run.count = bench::PhotoCount(300, TfrmMain::MaxPictures);
    run.untagged = bench::PreparePhotoFolder(run.count);
    run.tagged = run.untagged.isEmpty() ? QString() : PrepareTaggedFolder(run.untagged, run.count);
    if (run.tagged.isEmpty()) {
        std::fprintf(stderr, "bench_tagged_first_visit: cannot make the files\n");
        return 1;
    }
    g_run = &run;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
