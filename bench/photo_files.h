#pragma once
// The benchmarks' folder of distinct photo-like 12-megapixel JPEG files
// (4000 x 3000, quality 90), made once in the temporary folder and shared by
// every benchmark and run: files already there are kept, missing ones are
// made, on every core. Also the figures the benchmarks measure it with: the
// libjpeg floor and the process's resident memory.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/jpeg_fixtures.h"

namespace bench {

constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000;

// QUIMBLY_BENCH_PHOTOS when set to a positive number, else fallback; at most limit.
inline int PhotoCount(int fallback, int limit) {
    const int count = qEnvironmentVariableIntValue("QUIMBLY_BENCH_PHOTOS");
    return std::min(count > 0 ? count : fallback, limit);
}

// Photos 0 to count - 1 as JPEG bytes in memory, for benchmarks that need no files.
inline std::vector<QByteArray> PhotoJpegs(int count) {
    std::vector<QByteArray> made;
    for (int seed = 0; seed < count; ++seed)
        made.push_back(EncodePhotoJpeg(kPhotoWidth, kPhotoHeight, 90, seed));
    return made;
}

inline QString PhotoFileName(int i) { return QStringLiteral("p%1.jpg").arg(i, 3, 10, QChar(u'0')); }

inline QStringList PhotoFileNames(int count) {
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << PhotoFileName(i);
    return names;
}

// The folder holding photos 0 to count - 1 (it may hold more), or empty when
// they cannot be made. A folder is complete for n files once its marker exists.
inline QString PreparePhotoFolder(int count) {
    const QString folder = QDir::tempPath() + QStringLiteral("/quimbly-bench-photos-4000x3000-q90-v1");
    const QString complete = folder + QStringLiteral("/complete-%1").arg(count);
    if (QFile::exists(complete))
        return folder;
    QDir().mkpath(folder);
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        for (int i = next++; i < count && !failed; i = next++) {
            const QString path = folder + u'/' + PhotoFileName(i);
            if (QFile::exists(path))
                continue;
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(EncodePhotoJpeg(kPhotoWidth, kPhotoHeight, 90, i)) < 0 || !file.commit())
                failed = true;
        }
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < QThread::idealThreadCount(); ++t)
        workers.emplace_back(work);
    work();
    for (std::thread& worker : workers)
        worker.join();
    QFile marker(complete);
    return !failed && marker.open(QIODevice::WriteOnly) ? folder : QString();
}

// Processor time the whole process has used so far, every thread's, in seconds.
inline double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A figure of /proc/self/status (or another process's) in MiB; -1 when missing.
inline double StatusMiB(const char* key, const QString& status = QStringLiteral("/proc/self/status")) {
    std::ifstream file(status.toStdString());
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(file, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;
    return -1;
}

// The floor: libjpeg with the program's settings (float IDCT, block
// smoothing, fancy upsampling, BGR rows), each file read and decoded once,
// one after another on one core, into buffers reused from file to file.
// Seconds; negative when a file cannot be read. cpuSeconds, when given, gets
// the processor time it took.
inline double LibjpegFloorSeconds(const QString& folder, int count, double* cpuSeconds = nullptr) {
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = ProcessCpuSeconds();
    QByteArray bytes;
    std::vector<unsigned char> pixels;
    for (int i = 0; i < count; ++i) {
        QFile file(folder + u'/' + PhotoFileName(i));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        const qint64 size = file.size();
        if (bytes.size() < size)
            bytes.resize(size);
        if (file.read(bytes.data(), size) != size)
            return -1;
        PlainLibjpegDecode(QByteArray::fromRawData(bytes.constData(), size), pixels);
    }
    if (cpuSeconds)
        *cpuSeconds = ProcessCpuSeconds() - cpuStart;
    return static_cast<double>(timer.nsecsElapsed()) * 1e-9;
}

}  // namespace bench
