#pragma once
// A real X server (Xvfb) with a real window manager (openbox) for tests that
// need frames, window-manager placement or real screen limits.
//
// Start-up waits on conditions, not on fixed times, fails early when a
// process dies, tries once more on failure, and keeps what the server and the
// window manager printed so that a failing test can say why. Tests using it
// carry "UnderAWindowManager" in their suite name: ctest runs them one at a
// time (see tests/CMakeLists.txt).

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

// A loaded machine running a sanitizer build takes long to start a program.
inline constexpr int kSlowMachineMs = 60000;

class XSession {
public:
    XSession() = default;
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;
    ~XSession();

    // Empty when Xvfb, openbox, xdotool or xprop is missing.
    static QString MissingTool();

    // Starts server and window manager; on failure Diagnosis() says what happened.
    bool Start(const QString& screen = QStringLiteral("1024x768x24"));
    const QString& Diagnosis() const { return diagnosis_; }

    // The environment for a program shown on this session's display.
    QProcessEnvironment Environment() const;
    // Runs an X tool on this display and returns its standard output.
    QString Run(const QString& tool, const QStringList& arguments) const;

    static bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000);

private:
    bool TryStart(const QString& screen);
    bool StartServer(const QString& screen);
    bool StartWindowManager();
    void Stop();
    QString Report(const QString& failure) const;

    QTemporaryDir logs_;
    QString display_;
    QProcess server_;
    QProcess windowManager_;
    QString diagnosis_;
};
