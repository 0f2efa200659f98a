// The main window's bounds and folder through STATE.INI, with the whole
// program started and ended as main() does it.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QThread>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/state_location.h"
#include "browser/frm_main.h"
#include "tests/support/app_fixture.h"
#include "tests/support/interrupted_write.h"
#include "tests/support/x_session.h"
#include "toolkit/directory_list_box.h"
#include "toolkit/ini_file.h"

namespace {

// Makes a folder refuse new files while it lives, also for root (immutable
// flag), and gives it back as it was, whatever the test does in between, so
// that its temporary folder can be removed.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder) : path_(QFile::encodeName(folder)) {
        struct stat info {};
        if (::stat(path_.constData(), &info) != 0)
            return;
        oldMode_ = info.st_mode & 07777;
        modeChanged_ = ::chmod(path_.constData(), 0500) == 0;
        immutableSet_ = SetImmutable(true);
        refuses_ = !TakesNewFiles(path_);
    }

    ~ReadOnlyFolder() {
        if (immutableSet_)
            SetImmutable(false);
        if (modeChanged_)
            ::chmod(path_.constData(), oldMode_);
    }

    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // False when this machine cannot make a folder refuse new files.
    bool Refuses() const { return refuses_; }

    static bool TakesNewFiles(const QByteArray& path) {
        const QByteArray probe = path + "/probe";
        const int fd = ::open(probe.constData(), O_CREAT | O_WRONLY, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
        ::unlink(probe.constData());
        return true;
    }

private:
    // True when the flag was changed.
    bool SetImmutable(bool on) const {
        const int fd = ::open(path_.constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        bool changed = false;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            const int wanted = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            changed = wanted != flags && ::ioctl(fd, FS_IOC_SETFLAGS, &wanted) == 0;
        }
        ::close(fd);
        return changed;
    }

    QByteArray path_;
    mode_t oldMode_ = 0700;
    bool modeChanged_ = false;
    bool immutableSet_ = false;
    bool refuses_ = false;
};

class StateFileTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(startDir_.isValid());
        savedCurrent_ = QDir::currentPath();
        // The folder the program is started in.
        ASSERT_TRUE(QDir::setCurrent(startDir_.path()));
        StartFolder = QDir::currentPath();
    }

    void TearDown() override {
        AppFixture::TearDown();
        QDir::setCurrent(savedCurrent_);
    }

    QString StatePath() const { return ProgramDir() + "STATE.INI"; }

    void WriteState(const QByteArray& contents) const {
        QFile file(StatePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }

    // The file the program reads and writes: the program folder's, or the user's.
    QByteArray ReadState() const { return ReadFile(StateFilePath(ProgramDir())); }

    static QByteArray ReadFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static QByteArray Saved(int top, int left, int height, int width, const QString& folder) {
        return QStringLiteral("[WINDOWS]\nTOP=%1\nLEFT=%2\nHEIGHT=%3\nWIDTH=%4\n[DIRECTORY]\nDIRECTORY=")
                   .arg(top)
                   .arg(left)
                   .arg(height)
                   .arg(width)
                   .toUtf8() +
               QFile::encodeName(folder) + "\n";
    }

    // As main() does after start-up.
    static void ShowMain() {
        frmMain->show();
        QCoreApplication::processEvents();
    }

    QRect Bounds() const { return {frmMain->Left(), frmMain->Top(), frmMain->Width(), frmMain->Height()}; }
    QString CurrentFolder() const { return frmMain->trvDir->CurrentFolder(); }

    QTemporaryDir startDir_;
    QString StartFolder;
    QString savedCurrent_;
};

// No file beside the program: the first start creates one in the user's
// configuration folder, not in the program folder.
TEST_F(StateFileTest, FirstStartOpensAtTopLeftWithMinimumSizeAndCreatesTheFile) {
    StartProgram();
    ShowMain();
    EXPECT_EQ(Bounds(), QRect(0, 0, 400, 300));
    EXPECT_EQ(CurrentFolder(), StartFolder);
    EXPECT_EQ(frmMain->txtPath->text(), StartFolder);
    EXPECT_EQ(ReadState(), "<missing>");  // nothing is written before the end
    StopProgram();
    EXPECT_EQ(ReadFile(UserStatePath()), Saved(0, 0, 300, 400, StartFolder));
    EXPECT_TRUE(QDir(programDir_.path()).isEmpty());
}

TEST_F(StateFileTest, BoundsAreReadByTheIntegerRuleAndRaisedToTheMinimum) {
    const struct {
        QByteArray lines;
        QRect bounds;  // left, top, width, height
    } cases[] = {
        {"TOP=80\nLEFT=120\nHEIGHT=480\nWIDTH=640", {120, 80, 640, 480}},
        {"WIDTH=100\nHEIGHT=50", {0, 0, 400, 300}},
        {"TOP=abc\nLEFT=$40\nHEIGHT=\nWIDTH=0x1F4", {64, 0, 500, 300}},
        {"TOP=12px\nLEFT=0x40", {64, 0, 400, 300}},
        {"TOP=-$10\nLEFT=x40", {64, 0, 400, 300}},
        {"TOP=2147483648\nLEFT=X40\nHEIGHT=$FFFFFFFF", {64, 0, 400, 300}},
        {"top = 30\nleft=50\nheight=+310\nwidth= 0X190", {50, 30, 400, 310}},
    };
    for (const auto& c : cases) {
        WriteState("[Windows]\n" + c.lines + "\n");
        StartProgram();
        ShowMain();
        EXPECT_EQ(Bounds(), c.bounds) << c.lines.toStdString();
        StopProgram();
    }
}

// Corrupt or stale bounds would make a window larger than the screens (the
// window system then asks for gigabytes) or one whose title bar cannot be
// reached; they are limited to the desktop, and what is saved is what was shown.
TEST_F(StateFileTest, BoundsAreLimitedToTheDesktopAndSavedAsShown) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_GE(screen.width(), 400);
    ASSERT_GE(screen.height(), 300);
    const struct {
        QByteArray lines;
        QRect shown;  // left, top, width, height
    } cases[] = {
        {"TOP=-8\nLEFT=-8\nHEIGHT=300\nWIDTH=400", {0, 0, 400, 300}},
        {"TOP=0\nLEFT=0\nHEIGHT=2147483647\nWIDTH=2147483647", {0, 0, screen.width(), screen.height()}},
        {"TOP=10\nLEFT=0\nHEIGHT=16384\nWIDTH=20000", {0, 10, screen.width(), screen.height()}},
        {"TOP=-100000\nLEFT=-100000\nHEIGHT=300\nWIDTH=400", {0, 0, 400, 300}},
        {"TOP=5000\nLEFT=5000\nHEIGHT=300\nWIDTH=400", {screen.width() - 400, screen.height() - 300, 400, 300}},
        {"TOP=-2147483000\nLEFT=2147483000\nHEIGHT=300\nWIDTH=500", {screen.width() - 500, 0, 500, 300}},
    };
    for (const auto& c : cases) {
        WriteState("[WINDOWS]\n" + c.lines + "\n");
        StartProgram();
        EXPECT_EQ(QRect(frmMain->pos(), frmMain->size()), c.shown) << c.lines.toStdString();
        ShowMain();
        EXPECT_EQ(Bounds(), c.shown) << c.lines.toStdString();
        StopProgram();
        EXPECT_EQ(ReadState(), Saved(c.shown.top(), c.shown.left(), c.shown.height(), c.shown.width(), StartFolder))
            << c.lines.toStdString();
    }
}

TEST_F(StateFileTest, SavedFolderWithJapaneseNameRoundTrips) {
    const QString folder = startDir_.path() + QStringLiteral("/写真 2024/夏");
    ASSERT_TRUE(QDir().mkpath(folder));
    WriteState("[DIRECTORY]\nDIRECTORY=" + QFile::encodeName(folder) + "\n");
    StartProgram();
    ShowMain();
    EXPECT_EQ(CurrentFolder(), folder);
    EXPECT_EQ(frmMain->txtPath->text(), folder);
    StopProgram();
    // The section stays where it was, the window's follows it.
    EXPECT_TRUE(ReadState().startsWith("[DIRECTORY]\nDIRECTORY=" + QFile::encodeName(folder) + "\n[WINDOWS]\n"))
        << ReadState().toStdString();
}

TEST_F(StateFileTest, EmptyOrVanishedFolderKeepsTheStartFolder) {
    for (const QByteArray& value : {QByteArray(), QFile::encodeName(startDir_.path() + "/gone")}) {
        MessageBoxRecorder boxes;
        WriteState("[DIRECTORY]\nDIRECTORY=" + value + "\n");
        StartProgram();
        EXPECT_EQ(CurrentFolder(), StartFolder) << value.toStdString();
        EXPECT_EQ(frmMain->txtPath->text(), StartFolder);
        EXPECT_TRUE(boxes.texts.isEmpty());
        StopProgram();
        QDir::setCurrent(startDir_.path());
    }
}

TEST_F(StateFileTest, UnchangedRunWritesBackWhatItRead) {
    WriteState(Saved(20, 13, 355, 577, StartFolder));
    StartProgram();
    ShowMain();
    StopProgram();
    EXPECT_EQ(ReadState(), Saved(20, 13, 355, 577, StartFolder));
}

TEST_F(StateFileTest, SaveKeepsOtherSectionsKeysAndComments) {
    WriteState(
        "; kept by hand\n"
        "[Viewer]\n"
        "Zoom=2\n"
        "[WINDOWS]\n"
        "TOP=1\n"
        "# old note\n"
        "COLOUR=blue\n");
    StartProgram();
    ShowMain();
    frmMain->SetBounds(30, 40, 600, 450);
    StopProgram();
    EXPECT_EQ(ReadState(),
              "; kept by hand\n"
              "[Viewer]\n"
              "Zoom=2\n"
              "[WINDOWS]\n"
              "TOP=40\n"
              "# old note\n"
              "COLOUR=blue\n"
              "LEFT=30\n"
              "HEIGHT=450\n"
              "WIDTH=600\n"
              "[DIRECTORY]\n"
              "DIRECTORY=" +
                  QFile::encodeName(StartFolder) + "\n");
}

TEST_F(StateFileTest, MaximisedWindowSavesTheMaximisedBounds) {
    StartProgram();
    ShowMain();
    frmMain->SetBounds(10, 20, 500, 350);
    frmMain->showMaximized();
    QCoreApplication::processEvents();
    const QRect maximised = Bounds();
    ASSERT_NE(maximised.size(), QSize(500, 350));
    StopProgram();
    EXPECT_EQ(ReadState(), Saved(maximised.top(), maximised.left(), maximised.height(), maximised.width(), StartFolder));
    // Next time: an ordinary window over the same area.
    StartProgram();
    EXPECT_EQ(frmMain->pos(), maximised.topLeft());
    ShowMain();
    EXPECT_EQ(Bounds().size(), maximised.size());
    EXPECT_FALSE(frmMain->isMaximized());
}

TEST_F(StateFileTest, MinimisedWindowSavesTheBoundsItHadBefore) {
    StartProgram();
    ShowMain();
    frmMain->SetBounds(10, 20, 500, 350);
    frmMain->showMinimized();
    QCoreApplication::processEvents();
    StopProgram();
    EXPECT_EQ(ReadState(), Saved(20, 10, 350, 500, StartFolder));
}

// A program folder that cannot be written (a system-wide install) leaves its
// file alone; the bounds are kept in the user's configuration folder instead
// and read from there while the folder stays read-only.
TEST_F(StateFileTest, ReadOnlyProgramFolderSavesToTheUsersFolderAndShowsNothing) {
    const QByteArray old = Saved(5, 6, 310, 410, StartFolder);
    WriteState(old);
    StartProgram();
    ShowMain();
    frmMain->SetBounds(100, 100, 640, 480);
    {
        const ReadOnlyFolder locked(programDir_.path());
        if (!locked.Refuses())
            GTEST_SKIP() << "this machine cannot make a folder read-only";
        MessageBoxRecorder boxes;
        StopProgram();
        EXPECT_TRUE(boxes.texts.isEmpty());
        EXPECT_EQ(ReadFile(UserStatePath()), Saved(100, 100, 480, 640, StartFolder));
        StartProgram();
        EXPECT_EQ(frmMain->pos(), QPoint(100, 100));
        StopProgram();
    }
    EXPECT_TRUE(ReadOnlyFolder::TakesNewFiles(QFile::encodeName(programDir_.path())));
    EXPECT_EQ(ReadState(), old);
    EXPECT_EQ(QDir(programDir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"STATE.INI"});
}

// The whole save is one replacement: a crash or a kill while it runs leaves
// the old file, never new TOP with old LEFT.
TEST_F(StateFileTest, SaveInterruptedMidwayLeavesTheWholeOldFile) {
    const QByteArray old = Saved(5, 6, 310, 410, StartFolder);
    WriteState(old);
    int replacements = 0;
    StartProgram(InterruptedWrite([&](const QString&) {
        ++replacements;
        EXPECT_EQ(ReadState(), old);  // what a reader sees while the new file is half written
        return false;                 // the power goes
    }));
    ShowMain();
    frmMain->SetBounds(100, 200, 640, 480);
    MessageBoxRecorder boxes;
    StopProgram();
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(replacements, 1);
    EXPECT_EQ(ReadState(), old);
    EXPECT_EQ(QDir(programDir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"STATE.INI"});
}

// Editors may write a byte-order mark or old Mac line ends: the values count,
// and the save changes them in place instead of appending a second section.
TEST_F(StateFileTest, ByteOrderMarkAndCarriageReturnLinesAreReadAndKept) {
    for (const QByteArray& end : {QByteArray("\n"), QByteArray("\r")}) {
        const QByteArray lines = "[WINDOWS]" + end + "TOP=40" + end + "LEFT=30" + end + "HEIGHT=320" + end +
                                 "WIDTH=420" + end + "[DIRECTORY]" + end + "DIRECTORY=" + QFile::encodeName(StartFolder) + end;
        WriteState("\xEF\xBB\xBF" + lines);
        StartProgram();
        ShowMain();
        EXPECT_EQ(Bounds(), QRect(30, 40, 420, 320));
        frmMain->SetBounds(50, 60, 430, 330);
        StopProgram();
        QByteArray expected = "\xEF\xBB\xBF" + lines;
        expected.replace("TOP=40", "TOP=60").replace("LEFT=30", "LEFT=50").replace("HEIGHT=320", "HEIGHT=330");
        expected.replace("WIDTH=420", "WIDTH=430");
        EXPECT_EQ(ReadState(), expected);
    }
}

// A FIFO in the state file's place would block a plain open forever.
TEST_F(StateFileTest, StateFileThatIsAFifoGivesTheDefaultsAndStays) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(StatePath()).constData(), 0600), 0);
    StartProgram();
    ShowMain();
    EXPECT_EQ(Bounds(), QRect(0, 0, 400, 300));
    StopProgram();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(StatePath()).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace

// ---------------------------------------------------------------------------
// A real window system with a window manager that adds frames: the program
// started and ended twice must write back the bounds it read, not bounds
// grown by the frame.

namespace {

TEST(StateFileUnderAWindowManager, StartAndExitWithNothingChangedKeepTheBounds) {
    if (const QString tool = XSession::MissingTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";
    XSession session;
    ASSERT_TRUE(session.Start()) << session.Diagnosis().toStdString();

    QTemporaryDir programDir;
    const QString program = programDir.filePath("quimbly");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUIMBLY_BIN_DIR "/quimbly"), program));
    const QByteArray state = "[WINDOWS]\nTOP=50\nLEFT=60\nHEIGHT=350\nWIDTH=450\n[DIRECTORY]\nDIRECTORY=" +
                             QFile::encodeName(programDir.path()) + "\n";
    {
        QFile file(programDir.filePath("STATE.INI"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(state);
    }

    for (int run = 1; run <= 2; ++run) {
        QProcess viewer;
        viewer.setProcessEnvironment(session.Environment());
        viewer.setWorkingDirectory(programDir.path());
        viewer.setStandardOutputFile(QProcess::nullDevice());
        viewer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        viewer.start(program, {});
        ASSERT_TRUE(viewer.waitForStarted(5000));
        QString window;
        ASSERT_TRUE(XSession::WaitFor([&] {
            window = session.Run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(viewer.processId())})
                         .section('\n', 0, 0)
                         .trimmed();
            return !window.isEmpty();
        }, kSlowMachineMs)) << "the main window never appeared";
        // Let the window manager frame and place it.
        EXPECT_TRUE(XSession::WaitFor(
            [&] { return session.Run("xprop", {"-id", window, "_NET_FRAME_EXTENTS"}).contains("="); }, kSlowMachineMs));
        QThread::msleep(500);
        // Alt+F4 makes the window manager ask the window to close, as the close box does.
        session.Run("xdotool", {"windowactivate", "--sync", window});
        session.Run("xdotool", {"key", "--clearmodifiers", "alt+F4"});
        if (!viewer.waitForFinished(kSlowMachineMs)) {
            viewer.kill();
            viewer.waitForFinished(3000);
            FAIL() << "the program did not end on close";
        }
        EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
        QFile file(programDir.filePath("STATE.INI"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), state) << "run " << run;
    }
}

}  // namespace
