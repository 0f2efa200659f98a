// quimbly-render against libjpeg's own djpeg on a photo-like 24-megapixel JPEG,
// both run as processes in the same run, taking turns:
//   decode: `quimbly-render decode` vs `djpeg -dct float` (both decode and
//     write the whole picture as PPM); target ratio <= 1.05, peak memory
//     <= 1.1 x bitmap + 30 MiB;
//   render: `quimbly-render render FILE 1920 1080 --center --proportional
//     --stretch` vs djpeg decoding and writing the whole picture; target
//     ratio <= 0.85, peak memory <= 64 MiB.
// Both write into a tmpfs folder (/dev/shm) where there is one, so that the
// figure is the programs' own work, not the disk's.
// Counters: ratio (ours / djpeg, wall-clock time), cpu_ratio (the same for
// processor time, user and system: steadier on a busy machine), peak_mib
// (ours, maximum resident set), bitmap_mib (the picture's 24-bit pixels),
// djpeg_peak_mib.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/jpeg_fixtures.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

struct Measured {
    double seconds = 0;
    double cpuSeconds = 0;
    double peakMiB = 0;
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

Measured RunMeasured(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& part : command)
        argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Measured m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    m.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 2))
        std::fprintf(stderr, "bench_render_tool: %s failed\n", command[0].c_str());
    return m;
}

QString TemporaryFolderPattern() {
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return base + QStringLiteral("/bench-render-XXXXXX");
}

struct Photo {
    QTemporaryDir dir{TemporaryFolderPattern()};
    std::string jpeg;
    Photo() {
        jpeg = QDir(dir.path()).filePath(QStringLiteral("photo.jpg")).toStdString();
        WriteTestFile(QString::fromStdString(jpeg), EncodePhotoJpeg(kWidth, kHeight, 90));
    }
    std::string Out(const char* name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)).toStdString(); }
};

const Photo& SharedPhoto() {
    static const Photo photo;
    return photo;
}

const std::string kRender = QUIMBLY_BIN_DIR "/quimbly-render";
const std::string kDjpeg = "/usr/bin/djpeg";

void Compare(benchmark::State& state, const std::vector<std::string>& ours) {
    const Photo& photo = SharedPhoto();
    const std::vector<std::string> djpeg = {kDjpeg, "-dct", "float", "-ppm", "-outfile", photo.Out("djpeg.ppm"), photo.jpeg};
    double oursSeconds = 0, djpegSeconds = 0, oursCpu = 0, djpegCpu = 0, oursPeak = 0, djpegPeak = 0;
    bool oursFirst = true;
    // One unmeasured run of each first, so that neither pays alone for loading
    // its program and libraries from disk.
    RunMeasured(ours);
    RunMeasured(djpeg);
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            if (oursFirst == (turn == 0)) {
                const Measured m = RunMeasured(ours);
                oursSeconds += m.seconds;
                oursCpu += m.cpuSeconds;
                oursPeak = std::max(oursPeak, m.peakMiB);
            } else {
                const Measured m = RunMeasured(djpeg);
                djpegSeconds += m.seconds;
                djpegCpu += m.cpuSeconds;
                djpegPeak = std::max(djpegPeak, m.peakMiB);
            }
        }
        oursFirst = !oursFirst;
    }
    state.counters["ratio"] = oursSeconds / djpegSeconds;
    state.counters["cpu_ratio"] = oursCpu / djpegCpu;
    state.counters["djpeg_ms"] = 1e3 * djpegSeconds / static_cast<double>(state.iterations());
    state.counters["peak_mib"] = oursPeak;
    state.counters["djpeg_peak_mib"] = djpegPeak;
    state.counters["bitmap_mib"] = kWidth * 3.0 * kHeight / (1 << 20);
}

void BM_RenderDecodeVsDjpeg(benchmark::State& state) {
    const Photo& photo = SharedPhoto();
    Compare(state, {kRender, "decode", photo.jpeg, photo.Out("ours.ppm")});
}

void BM_RenderBoxVsDjpeg(benchmark::State& state) {
    const Photo& photo = SharedPhoto();
    Compare(state, {kRender, "render", photo.jpeg, "1920", "1080", photo.Out("box.ppm"), "--center",
                    "--proportional", "--stretch"});
}

BENCHMARK(BM_RenderDecodeVsDjpeg)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderBoxVsDjpeg)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
