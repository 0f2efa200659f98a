/*
 * Runs an Xvfb server and an openbox window manager as child processes for tests. Start calls
 * TryStart up to twice and stops both processes between tries. TryStart needs the temporary log
 * folder; StartServer then reads the display number from Xvfb's stdout, and StartWindowManager
 * launches openbox with Environment() aimed at that display. It waits until xprop sees the
 * window-manager property on the root window. Every wait goes through WaitFor, which polls a
 * condition every 50 ms until a deadline; each condition also returns early once a process has
 * ended. Failures append a report to diagnosis_, and Stop, also run by the destructor, ends the
 * window manager before the server.
 */
#include "tests/support/x_session.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace {

// Searches PATH; an empty result means the tool is absent, which MissingTool relies on.
QString Tool(const QString& name) { return QStandardPaths::findExecutable(name); }

QString LogOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(no output file)");
    // Keeps only the last 4000 bytes, so a long log does not swamp the failure message.
    const QByteArray text = file.readAll().right(4000);
    return text.isEmpty() ? QStringLiteral("(nothing)") : QString::fromLocal8Bit(text);
}

QString StateOf(const QProcess& process) {
    if (process.state() != QProcess::NotRunning)
        return QStringLiteral("running");
    // A child that never started has no exit code worth showing, so that case is told apart first.
    if (process.error() == QProcess::FailedToStart)
        return QStringLiteral("failed to start");
    return QStringLiteral("ended with status %1").arg(process.exitCode());
}

// QProcess learns of a child's end only inside its wait functions.
bool Ended(QProcess& process) {
    // A zero timeout only polls: it returns at once, true if the child has ended since the last
    // check.
    return process.state() == QProcess::NotRunning || process.waitForFinished(0);
}

void End(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    // A polite end first, with a kill if the process is still there after 3 seconds; the last wait
    // collects the killed child.
    process.terminate();
    if (!process.waitForFinished(3000))
        process.kill();
    process.waitForFinished(3000);
}

}  // namespace

XSession::~XSession() { Stop(); }

QString XSession::MissingTool() {
    // Returns the first missing name in this order, e.g. "openbox" when Xvfb is found but openbox
    // is not.
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop"})
        if (Tool(tool).isEmpty())
            return tool;
    return {};
}

bool XSession::Start(const QString& screen) {
    // Cleared once per Start rather than per try, so the first attempt's report stays alongside
    // the second's.
    diagnosis_.clear();
    // A slow or unlucky first start (cold caches, a loaded machine) gets one more try.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        if (TryStart(screen))
            return true;
        // Ends whatever the failed try left running, so the retry starts both processes afresh.
        Stop();
    }
    return false;
}

bool XSession::TryStart(const QString& screen) {
    // The temporary folder holds both log files; without it there is nowhere to keep output for
    // the report.
    if (!logs_.isValid()) {
        diagnosis_ += QStringLiteral("no folder for the X logs\n");
        return false;
    }
    // Short-circuits: the window manager is never started when the server did not report a
    // display.
    return StartServer(screen) && StartWindowManager();
}

bool XSession::StartServer(const QString& screen) {
    // Xvfb picks a free display itself and tells its number on stdout once it
    // accepts clients, so parallel sessions never race for a number.
    server_.setProgram(Tool("Xvfb"));
    // -displayfd 1 makes Xvfb write its display number to stdout, which stays a pipe while stderr
    // goes to the log; -nolisten tcp keeps the server local.
    server_.setArguments({"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"});
    server_.setStandardErrorFile(logs_.filePath("xvfb.log"));
    server_.start();
    QByteArray number;
    // Each poll waits up to 100 ms and accumulates output, since the number may arrive in pieces;
    // it stops at a newline or when Xvfb has ended.
    const bool ready = WaitFor([&] {
        server_.waitForReadyRead(100);
        number += server_.readAllStandardOutput();
        return number.contains('\n') || Ended(server_);
    }, kSlowMachineMs);
    // ready alone is not enough: it is also true when Xvfb ended without printing a whole line.
    if (!ready || !number.contains('\n')) {
        diagnosis_ += Report(QStringLiteral("Xvfb never reported its display"));
        return false;
    }
    // E.g. output "99\n" gives display ":99".
    display_ = ":" + QString::fromLatin1(number.trimmed());
    return true;
}

bool XSession::StartWindowManager() {
    // Environment() reads display_, so this must follow StartServer.
    windowManager_.setProcessEnvironment(Environment());
    windowManager_.setStandardOutputFile(logs_.filePath("openbox.log"));
    // Stderr opens in append mode so that it shares the file with stdout.
    windowManager_.setStandardErrorFile(logs_.filePath("openbox.log"), QIODevice::Append);
    windowManager_.start(Tool("openbox"), {"--sm-disable"});
    // The window manager is up once it announces itself on the root window.
    bool up = false;
    WaitFor([&] {
        // xprop prints "window id" once the property is set; Run gives it this session's DISPLAY.
        up = Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
        // Gives up early if either process has died, rather than waiting out the whole minute.
        return up || Ended(windowManager_) || Ended(server_);
    }, kSlowMachineMs);
    if (!up)
        diagnosis_ += Report(QStringLiteral("openbox never announced itself on ") + display_);
    return up;
}

QString XSession::Report(const QString& failure) const {
    return failure + QStringLiteral("\n  Xvfb %1; its output:\n%2\n  openbox %3; its output:\n%4\n")
                         .arg(StateOf(server_), LogOf(logs_.filePath("xvfb.log")), StateOf(windowManager_),
                              LogOf(logs_.filePath("openbox.log")));
}

void XSession::Stop() {
    End(windowManager_);
    End(server_);
}

// Starts from the test process's own environment and overrides only the display, the Qt platform
// plugin and the sanitizer options.
QProcessEnvironment XSession::Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display_);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // In a sanitizer build the X keyboard library reads strings in a way
    // strict checks reject; that is the library's affair, not ours.
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    return environment;
}

QString XSession::Run(const QString& tool, const QStringList& arguments) const {
    QProcess process;
    process.setProcessEnvironment(Environment());
    process.start(Tool(tool), arguments);
    // A hung tool is killed after 5 seconds; whatever it printed before that, possibly nothing, is
    // still returned.
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(1000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

bool XSession::WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // done is checked before every sleep, so a condition already true returns at once; with
    // timeoutMs of 0 or less it is never called and the result is false.
    while (clock.elapsed() < timeoutMs) {
        if (done())
            return true;
        QThread::msleep(50);
    }
    return false;
}
