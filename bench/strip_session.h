#pragma once
// What the strip benchmarks share: a session of the program in a process of
// its own, driven through its event loop until the strip's pages are drawn,
// its figures written as "name value" lines that the benchmark's process reads.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "browser/frm_main.h"
#include "toolkit/directory_list_box.h"
#include "toolkit/file_list_box.h"
#include "toolkit/image.h"

namespace bench {

inline constexpr qint64 kLongestWaitMs = 600000;

inline constexpr int kPageThumbnails = 7;  // a 1280-pixel window shows 7 boxes of 168 pixels

// Shows the main window at 1280 x 800. The bounds are set after the first
// showing, which places the window by its own.
inline void ShowMainWindowAt1280x800() {
    frmMain->show();  // the strip paints only in a shown window
    frmMain->SetBounds(0, 0, 1280, 800);
}

// Notes that a picture box painted, so that the strip is looked at only
// then, and which boxes painted since Clear.
class TPaintWatch : public QObject {
public:
    TPaintWatch() { qApp->installEventFilter(this); }
    ~TPaintWatch() override { qApp->removeEventFilter(this); }
    bool painted = true;
    bool Saw(const TImage* box) const { return seen_.contains(box); }
    void Clear() { seen_.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            if (const auto* box = qobject_cast<TImage*>(watched)) {
                painted = true;
                seen_.insert(box);
            }
        return false;
    }

private:
    QSet<const QObject*> seen_;
};

// Turns the event loop, sleeping while it has nothing to do, until done
// holds; done is asked only after a box painted. False after the longest wait.
inline bool TurnUntilPainted(TPaintWatch& paints, const std::function<bool()>& done) {
    QTimer heartbeat;  // wakes the loop even when nothing arrives
    heartbeat.start(50);
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (paints.painted) {
            const bool finished = done();
            paints.painted = false;  // looking paints too
            if (finished)
                return true;
        }
        if (timer.elapsed() > kLongestWaitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

inline bool TurnUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > kLongestWaitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(2000);
    }
    return true;
}

inline void TurnFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The main window at 1280 x 800 listing folder's count photos, start-up
// settled. False, with a message, when the list never fills or the strip
// shows fewer than 7 boxes: the figures of a smaller page would flatter the
// program.
inline bool ShowFolder(const QString& folder, int count, const char* bench) {
    ShowMainWindowAt1280x800();
    frmMain->trvDir->SetCurrentFolder(folder);
    if (!TurnUntil([&] { return frmMain->lstFile->count() >= count; }))
        return false;
    TurnFor(200);  // start-up settles
    const int shown = frmMain->scbGrh->viewport()->width();
    if (shown >= kPageThumbnails * 168 - 8)
        return true;
    std::fprintf(stderr, "%s: the strip shows %d pixels, less than %d thumbnails\n", bench, shown, kPageThumbnails);
    return false;
}

// Every thumbnail whose centre is in view shows its picture there.
inline bool PageDrawn(QScrollArea& strip) {
    const QImage shot = strip.viewport()->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    const auto at = [&](QPoint p) { return shot.pixel(QPointF(p * ratio).toPoint()); };
    const QRgb background = at(QPoint(shot.width() / ratio / 2, 3));  // above the boxes
    const QPoint origin = strip.widget()->mapFrom(strip.viewport(), QPoint(0, 0));
    const QRect view(QPoint(0, 0), strip.viewport()->size());
    int looked = 0;
    for (int i = 0; i < frmMain->intThumbCount; ++i) {
        const QPoint centre = frmMain->imgThumb[i]->geometry().center() - origin;
        if (!view.contains(centre))
            continue;
        if (at(centre) == background)
            return false;
        ++looked;
    }
    return looked > 0;
}

// Pages through the strip as its scroll bar's trough does, each page once
// every thumbnail in view is drawn.
inline bool PageThrough(TPaintWatch& paints) {
    QScrollArea& strip = *frmMain->scbGrh;
    QScrollBar& bar = *strip.horizontalScrollBar();
    for (int position = 0;; position += bar.pageStep()) {
        bar.setValue(std::min(position, bar.maximum()));
        strip.viewport()->repaint();
        paints.painted = true;
        if (!TurnUntilPainted(paints, [&] { return PageDrawn(strip); }))
            return false;
        if (position >= bar.maximum())
            return true;
    }
}

inline double Seconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) * 1e-9; }

inline void Report(const char* name, double value) { std::printf("%s %.6f\n", name, value); }

// Runs a session of this program (its main answers "--session PHASE FOLDER
// COUNT") in a fresh process; its figures by name, or an empty map when it failed.
inline std::map<std::string, double> Session(const char* phase, const QString& folder, int count) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--session"), QString::fromLatin1(phase), folder, QString::number(count)});
    if (!child.waitForFinished(static_cast<int>(kLongestWaitMs * 3)) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        return {};
    std::map<std::string, double> figures;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            figures[parts[0].toStdString()] = parts[1].toDouble();
    }
    return figures;
}

// What a session's process was started with: "--session PHASE FOLDER COUNT"
// (see Session); nothing when this is the benchmark's own process.
struct TSessionArguments {
    QString phase;
    QString folder;
    int count = 0;
};

inline std::optional<TSessionArguments> SessionArguments(int argc, char** argv) {
    if (argc != 5 || std::strcmp(argv[1], "--session") != 0)
        return std::nullopt;
    return TSessionArguments{QString::fromLatin1(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4])};
}

// Empty cache and config folders for the sessions of one run, through
// XDG_CACHE_HOME and XDG_CONFIG_HOME, removed with it.
class TSessionHome {
public:
    TSessionHome() {
        QDir().mkpath(Cache());
        QDir().mkpath(home_.path() + QStringLiteral("/config"));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(Cache()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.path() + QStringLiteral("/config")));
    }
    QString Cache() const { return home_.path() + QStringLiteral("/cache"); }

private:
    QTemporaryDir home_;
};

inline double LoadAverage() {
    std::ifstream file("/proc/loadavg");
    double load = -1;
    file >> load;
    return load;
}

}  // namespace bench
