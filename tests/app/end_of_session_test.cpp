// The program ended from outside (a logout, `kill`, a closed terminal, Ctrl+C,
// the session manager) keeps its window bounds and folder as File > Exit does.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSessionManager>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <cstring>
#include <optional>
#include <sys/stat.h>

#include "app/end_of_session.h"
#include "app/state_location.h"
#include "browser/frm_main.h"
#include "slideshow/frm_slide.h"
#include "tests/support/app_fixture.h"
#include "tests/support/x_session.h"
#include "toolkit/directory_list_box.h"

namespace {

// A signal as the masks of /proc/PID/status show it.
quint64 Bit(int signal) { return quint64{1} << (signal - 1); }

// The mask on the line "name:" of the process's status; none once it is gone.
std::optional<quint64> StatusMask(qint64 pid, const QByteArray& name) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().toULongLong(nullptr, 16);
    }
    return std::nullopt;
}

std::string ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
}

void WriteFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

QByteArray State(const QString& folder) {
    return "; kept by hand\n[WINDOWS]\nTOP=50\nLEFT=60\nHEIGHT=350\nWIDTH=450\n[DIRECTORY]\nDIRECTORY=" +
           QFile::encodeName(folder) + "\n";
}

// A file the program creates for a window at 30, 20 of 480 × 360 in folder.
std::string Saved(const QString& folder) {
    return ("[WINDOWS]\nTOP=20\nLEFT=30\nHEIGHT=360\nWIDTH=480\n[DIRECTORY]\nDIRECTORY=" + QFile::encodeName(folder) +
            "\n")
        .toStdString();
}

// The built program copied into a program folder of its own (a portable
// install: STATE.INI beside it), its configuration and caches in temporary
// folders, started on a folder other than the one its state names.
class RunningProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        for (const char* folder : {"program", "config", "cache", "写真"})
            ASSERT_TRUE(QDir(root_.path()).mkdir(QString::fromUtf8(folder)));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUIMBLY_BIN_DIR "/quimbly"), Program()));
    }

    void TearDown() override {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kSlowMachineMs);
        }
    }

    QString Program() const { return root_.filePath("program/quimbly"); }
    QString StatePath() const { return root_.filePath("program/STATE.INI"); }
    QString Photos() const { return root_.filePath(QStringLiteral("写真")); }

    // Starts the program; ignoreHangUp starts it as nohup does.
    void Start(bool ignoreHangUp = false) {
        WriteFile(StatePath(), State(root_.path()));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_CONFIG_HOME", root_.filePath("config"));
        environment.insert("XDG_CACHE_HOME", root_.filePath("cache"));
        process_.setProcessEnvironment(environment);
        process_.setWorkingDirectory(root_.path());
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(QProcess::nullDevice());
        // Dispositions as a session gives them, whatever this test inherited
        // (a background job of a script has SIGINT ignored).
        process_.setChildProcessModifier([ignoreHangUp] {
            for (const int signal : {SIGTERM, SIGHUP, SIGINT})
                ::signal(signal, SIG_DFL);
            if (ignoreHangUp)
                ::signal(SIGHUP, SIG_IGN);
            sigset_t none;
            ::sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
        });
        process_.start(Program(), {Photos()});
        ASSERT_TRUE(process_.waitForStarted(kSlowMachineMs));
    }

    // Until the program catches these signals.
    bool WaitUntilCaught(quint64 wanted) const {
        return XSession::WaitFor(
            [&] {
                const auto caught = StatusMask(process_.processId(), "SigCgt");
                return caught && (*caught & wanted) == wanted;
            },
            kSlowMachineMs);
    }

    void SendAndExpectASavedEnd(int signal) {
        ASSERT_EQ(::kill(static_cast<pid_t>(process_.processId()), signal), 0);
        ASSERT_TRUE(process_.waitForFinished(kSlowMachineMs)) << "the program did not end";
        EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process_.exitCode(), 0);
        // The same save as File > Exit: bounds as shown, the folder it ended
        // in, every other line kept.
        EXPECT_EQ(ReadFile(StatePath()), State(Photos()).toStdString());
    }

    QTemporaryDir root_;
    QProcess process_;
};

using EndOfSessionSignal = RunningProgram;

TEST_F(EndOfSessionSignal, SavesTheStateAndEndsNormally) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(::strsignal(signal));
        Start();
        ASSERT_TRUE(WaitUntilCaught(Bit(SIGTERM) | Bit(SIGHUP) | Bit(SIGINT))) << "the program never caught them";
        SendAndExpectASavedEnd(signal);
    }
}

// Started with nohup, the program outlives its terminal and still saves at a logout.
TEST_F(EndOfSessionSignal, HangUpIgnoredAtStartStaysIgnored) {
    Start(true);
    ASSERT_TRUE(WaitUntilCaught(Bit(SIGTERM) | Bit(SIGINT))) << "the program never caught them";
    const auto ignored = StatusMask(process_.processId(), "SigIgn");
    ASSERT_TRUE(ignored);
    EXPECT_TRUE(*ignored & Bit(SIGHUP));
    SendAndExpectASavedEnd(SIGTERM);
}

// At a logout the session manager asks for a save first, and may end the
// program without waiting for it: the state is written then, and the program
// keeps running should the logout be cancelled.
using EndOfSessionRequest = AppFixture;

TEST_F(EndOfSessionRequest, SessionManagersSaveRequestWritesTheStateAtOnce) {
    StartProgram();
    TEndOfSession endOfSession;
    frmMain->show();
    frmMain->SetBounds(30, 20, 480, 360);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    frmMain->trvDir->SetCurrentFolder(folder.path());
    const QString statePath = StateFilePath(ProgramDir());
    ASSERT_FALSE(QFile::exists(statePath));

    auto* manager = qApp->findChild<QSessionManager*>();
    ASSERT_NE(manager, nullptr);
    emit qGuiApp->commitDataRequest(*manager);

    EXPECT_EQ(ReadFile(statePath), Saved(folder.path()));
    EXPECT_TRUE(frmMain->isVisible());
}

// A signal while the slide show is shown modally ends its loop and the
// program's, and the state is saved as at any other end.
TEST_F(EndOfSessionRequest, SignalWhileAModalWindowIsShownEndsTheProgram) {
    StartProgram();
    TEndOfSession endOfSession;
    frmMain->show();
    frmMain->SetBounds(30, 20, 480, 360);
    endOfSession.Listen();
    bool modalEnded = false;
    QTimer::singleShot(0, frmSlide, [&] {
        QTimer::singleShot(0, frmSlide, [] { ::raise(SIGTERM); });
        frmSlide->ShowModal();
        modalEnded = true;
    });
    QTimer failsafe;
    failsafe.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&failsafe, &QTimer::timeout, [&] {
        timedOut = true;
        frmSlide->Close();
        QCoreApplication::quit();
    });
    failsafe.start(kSlowMachineMs);
    QCoreApplication::exec();
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(modalEnded);
    const QString folder = frmMain->trvDir->CurrentFolder();
    StopProgram();
    EXPECT_EQ(ReadFile(StateFilePath(ProgramDir())), Saved(folder));
}

}  // namespace
