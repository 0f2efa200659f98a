// The viewer started for real, as the program starts it, with requests that
// must all end up in one window.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSignalSpy>
#include <QThread>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

#include "help/help_protocol.h"
#include "base/file_names.h"
#include "tests/help/help_fixture.h"
#include "tests/support/error_log_recorder.h"
#include "toolkit/application.h"
#include "toolkit/help_bridge.h"

namespace {

const QString kViewer = QStringLiteral(QUIMBLY_BIN_DIR "/quimbly-help");

class HelpViewerProcessTest : public HelpFileFixture {
protected:
    void TearDown() override {
        AskHelpViewer(HelpPath(), "quit", 2000);
    }

    // Polls the state of the viewer running for helpFile (the fixture's by
    // default) until it satisfies done.
    QJsonObject WaitForState(const std::function<bool(const QJsonObject&)>& done, QString helpFile = {}) const {
        if (helpFile.isEmpty())
            helpFile = HelpPath();
        QElapsedTimer clock;
        clock.start();
        QJsonObject state;
        while (clock.elapsed() < 15000) {
            if (const auto answer = AskHelpViewer(helpFile, "state", 2000)) {
                state = QJsonDocument::fromJson(answer->toUtf8()).object();
                if (done(state))
                    return state;
            }
            QThread::msleep(50);
        }
        ADD_FAILURE() << "viewer state never matched; last: " << QJsonDocument(state).toJson().toStdString();
        return state;
    }

    static std::function<bool(const QJsonObject&)> Showing(const QString& view, const QString& topic) {
        return [=](const QJsonObject& s) { return s["view"] == view && s["topic"] == topic && s["visible"] == true; };
    }
};

TEST_F(HelpViewerProcessTest, OneWindowServesContentsFinderAndContextRequests) {
    SendHelpRequest(kViewer, HelpPath(), HELP_CONTENTS, 0);
    const QJsonObject contents = WaitForState(Showing("topic", "contents"));
    EXPECT_EQ(contents["title"].toString(), "目次");
    EXPECT_EQ(contents["windowTitle"].toString(), "テスト ヘルプ");
    const qint64 pid = contents["pid"].toInteger();
    ASSERT_GT(pid, 0);

    SendHelpRequest(kViewer, HelpPath(), HELP_FINDER, 0);
    const QJsonObject finder = WaitForState([](const QJsonObject& s) { return s["view"] == "finder"; });
    EXPECT_EQ(finder["pid"].toInteger(), pid);
    EXPECT_EQ(finder["results"].toArray().size(), 5);

    SendHelpRequest(kViewer, HelpPath(), HELP_CONTEXT, 2);
    const QJsonObject slide = WaitForState(Showing("topic", "slide"));
    EXPECT_EQ(slide["title"].toString(), "スライドショー");
    EXPECT_EQ(slide["pid"].toInteger(), pid);

    SendHelpRequest(kViewer, HelpPath(), HELP_CONTEXT, 0);
    EXPECT_EQ(WaitForState(Showing("topic", "none"))["pid"].toInteger(), pid);
}

// Viewers started for this help file, found by their command line.
int ViewersFor(const QString& helpFile) {
    int count = 0;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile cmdline("/proc/" + pid + "/cmdline");
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> words = cmdline.readAll().split('\0');
        if (words.size() > 1 && words[0].endsWith("quimbly-help") && words[1] == helpFile.toUtf8())
            ++count;
    }
    return count;
}

TEST_F(HelpViewerProcessTest, RequestsInQuickSuccessionEndInOneWindow) {
    for (int context : {1, 2, 3})
        SendHelpRequest(kViewer, HelpPath(), HELP_CONTEXT, context);
    const QJsonObject state = WaitForState([](const QJsonObject& s) { return s["view"] == "topic"; });
    QElapsedTimer clock;
    clock.start();
    while (ViewersFor(HelpPath()) > 1 && clock.elapsed() < 10000)
        QThread::msleep(50);
    EXPECT_EQ(ViewersFor(HelpPath()), 1);
    EXPECT_EQ(WaitForState([](const QJsonObject&) { return true; })["pid"], state["pid"]);
}

// A FIFO in the help file's place must not keep the window from coming up.
TEST_F(HelpViewerProcessTest, MissingOrSpecialHelpFileIsReportedInsideTheViewer) {
    for (const bool fifo : {false, true}) {
        QFile::remove(HelpPath());
        if (fifo) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(HelpPath()).constData(), 0600), 0);
        }
        SendHelpRequest(kViewer, HelpPath(), HELP_CONTEXT, 1);
        const QJsonObject state = WaitForState([](const QJsonObject& s) { return s["view"] == "message"; });
        EXPECT_TRUE(state["error"].toString().contains("見つかりません")) << "fifo " << fifo;
        EXPECT_TRUE(state["error"].toString().contains(HelpPath()));
        AskHelpViewer(HelpPath(), "quit", 2000);
    }
}

// The program and its help file installed in a folder whose name is not UTF-8
// (Shift_JIS): the viewer starts, finds the file and serves the request, each
// name taken by its bytes.
TEST_F(HelpViewerProcessTest, ViewerAndHelpFileInAFolderWhoseNameIsNotUtf8) {
    const QByteArray folder = EncodeFileName(dir_.path()) + "/\x83\x77\x83\x8b\x83\x76";  // ヘルプ
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    std::filesystem::copy_file(EncodeFileName(kViewer).toStdString(), (folder + "/quimbly-help").toStdString());
    std::filesystem::copy_file(EncodeFileName(HelpPath()).toStdString(), (folder + "/Quimbly.hlp").toStdString());
    const QString helpFile = DecodeFileName(folder + "/Quimbly.hlp");

    SendHelpRequest(DecodeFileName(folder + "/quimbly-help"), helpFile, HELP_CONTEXT, 2);
    const QJsonObject state = WaitForState(Showing("topic", "slide"), helpFile);
    EXPECT_EQ(state["title"].toString(), "スライドショー");
    AskHelpViewer(helpFile, "quit", 2000);
    std::filesystem::remove_all(folder.toStdString());  // QTemporaryDir cannot name it
}

// Signals this process catches, ignores or blocks while it asks for help, as
// the program may, undone when the test ends.
class SignalsAlteredHere {
public:
    SignalsAlteredHere() {
        struct sigaction caught {};
        caught.sa_handler = [](int) {};
        struct sigaction ignored {};
        ignored.sa_handler = SIG_IGN;
        ::sigaction(SIGTERM, &caught, &old_[0]);
        ::sigaction(SIGHUP, &ignored, &old_[1]);
        ::sigaction(SIGUSR1, &ignored, &old_[2]);
        sigset_t blocked;
        ::sigemptyset(&blocked);
        ::sigaddset(&blocked, SIGINT);
        ::sigaddset(&blocked, SIGUSR2);
        ::pthread_sigmask(SIG_BLOCK, &blocked, &oldMask_);
    }
    ~SignalsAlteredHere() {
        ::pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
        ::sigaction(SIGTERM, &old_[0], nullptr);
        ::sigaction(SIGHUP, &old_[1], nullptr);
        ::sigaction(SIGUSR1, &old_[2], nullptr);
    }
    SignalsAlteredHere(const SignalsAlteredHere&) = delete;
    SignalsAlteredHere& operator=(const SignalsAlteredHere&) = delete;

private:
    struct sigaction old_[3] = {};
    sigset_t oldMask_{};
};

// The masks of /proc/PID/status ("SigBlk", "SigIgn"), by name; empty once the
// process is gone.
QMap<QByteArray, quint64> SignalMasks(qint64 pid) {
    QMap<QByteArray, quint64> masks;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return masks;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Sig"))
            masks.insert(line.left(line.indexOf(':')), line.mid(line.indexOf(':') + 1).trimmed().toULongLong(nullptr, 16));
    }
    return masks;
}

quint64 Bit(int signal) { return quint64{1} << (signal - 1); }

// The viewer starts with every signal at its default and none blocked,
// whatever the program catches, ignores or blocks (a viewer left with SIGTERM
// ignored would outlive a logout); once it ends, no zombie is left behind.
TEST_F(HelpViewerProcessTest, ViewerStartsWithDefaultSignalsAndIsReapedWhenItEnds) {
    {
        const SignalsAlteredHere altered;
        SendHelpRequest(kViewer, HelpPath(), HELP_CONTENTS, 0);
    }
    const qint64 pid = WaitForState(Showing("topic", "contents"))["pid"].toInteger();
    ASSERT_GT(pid, 0);
    const QMap<QByteArray, quint64> masks = SignalMasks(pid);
    ASSERT_TRUE(masks.contains("SigBlk") && masks.contains("SigIgn"));
    EXPECT_EQ(masks["SigBlk"], 0u) << std::hex << masks["SigBlk"];
    const quint64 leftIgnored = masks["SigIgn"] & (Bit(SIGHUP) | Bit(SIGINT) | Bit(SIGQUIT) | Bit(SIGUSR1) | Bit(SIGTERM));
    EXPECT_EQ(leftIgnored, 0u) << std::hex << masks["SigIgn"];

    AskHelpViewer(HelpPath(), "quit", 2000);
    QElapsedTimer clock;
    clock.start();
    const QString entry = QStringLiteral("/proc/%1").arg(pid);
    while (QFile::exists(entry) && clock.elapsed() < 15000)
        QThread::msleep(50);
    EXPECT_FALSE(QFile::exists(entry)) << "the viewer was never reaped";
}

// Nothing raised, no message box, no error traced: the request just goes nowhere.
TEST(HelpBridge, AMissingViewerIsSilent) {
    ErrorLogRecorder errors;
    QSignalSpy boxes(Application, &TApplication::messageBoxShown);
    EXPECT_NO_THROW(SendHelpRequest(QStringLiteral("/nonexistent/quimbly-help"),
                                    QStringLiteral("/nonexistent/Quimbly.hlp"), HELP_CONTENTS, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(errors.lines.isEmpty()) << errors.lines.join('\n').toStdString();
}

}  // namespace
