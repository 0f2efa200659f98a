/*
 * Tests start-up and shutdown: StartProgram must create the main, about, slide-show and interval
 * windows with the main one as MainForm, and with the interval dialog reading its starting value
 * from the slide show. Errors passed through Guard after start-up go only to the error log, never
 * to a message box. Closing a secondary window only hides it, while closing the main window ends
 * the event loop and StopProgram clears frmMain. ShowModal blocks until Close. The last test
 * launches both built programs as child processes with no usable display and checks their one-line
 * error and exit code.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QSlider>
#include <QTimer>

#include "about/frm_about.h"
#include "app/startup.h"
#include "browser/frm_main.h"
#include "slideshow/frm_slide.h"
#include "slideshow/frm_time.h"
#include "tests/support/app_fixture.h"
#include "tests/support/error_log_recorder.h"
#include "toolkit/application.h"
#include "toolkit/create_form.h"

using StartUpTest = AppFixture;

TEST_F(StartUpTest, CreatesFourWindowsInOrderWithMainFirst) {
    StartProgram();
    ASSERT_NE(frmMain, nullptr);
    ASSERT_NE(frmAbout, nullptr);
    ASSERT_NE(frmSlide, nullptr);
    ASSERT_NE(frmTime, nullptr);
    // MainForm must be the first window created, so it is checked by identity against frmMain.
    EXPECT_EQ(Application->MainForm, frmMain);
    EXPECT_EQ(Application->Title, QStringLiteral("クインブリ"));
    // The slide show starts at one second a picture, and the interval dialog shows that.
    EXPECT_EQ(frmSlide->intSlideTime, 1);
    EXPECT_EQ(frmTime->tkbSlide->value(), 1);
    // intSlideNext also starts at 1, so the first picture change is due after one interval.
    EXPECT_EQ(frmSlide->intSlideNext, 1);
    EXPECT_FALSE(frmAbout->isVisible());
    EXPECT_FALSE(frmSlide->isVisible());
    EXPECT_FALSE(frmTime->isVisible());
    // strAppDir must equal ProgramDir(), including its trailing separator, because help and state
    // paths are built by appending a file name to it.
    EXPECT_EQ(frmMain->strAppDir, ProgramDir());
    EXPECT_EQ(frmMain->intThumbCount, 0);
    EXPECT_EQ(frmMain->intViewCount, 0);
}

// The interval dialog takes its value from the slide show when it is created.
TEST_F(StartUpTest, IntervalDialogStartsFromTheSlideShowsInterval) {
    StartProgram();
    // The interval is changed before CreateForm, so 7 can only reach the new dialog's track bar if
    // the dialog reads it while being created.
    frmSlide->intSlideTime = 7;
    TfrmTime* dialog = nullptr;
    CreateForm(dialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->tkbSlide->value(), 7);
    // Creating another form after start-up must not replace the main form.
    EXPECT_EQ(Application->MainForm, frmMain);
    // The test deletes this second dialog itself; frmTime keeps the one made at start-up.
    delete dialog;
}

TEST_F(StartUpTest, ErrorsAfterStartUpAreSilentButTraced) {
    StartProgram();
    MessageBoxRecorder boxes;
    ErrorLogRecorder log;
    // Guard catches the exception; the log line names the exception class, the receiver's class
    // and object name, and the message.
    Guard(frmMain, [] { throw EFOpenError(QStringLiteral("ファイル x は開けません")); });
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(log.lines, QStringList{"dropped EFOpenError from TfrmMain frmMain - ファイル x は開けません"});
}

TEST_F(StartUpTest, ClosingOtherWindowsHidesTheSameObject) {
    StartProgram();
    // A QPointer turns null if the object is deleted, so this check tells hiding apart from
    // deleting on close.
    const QPointer<TfrmAbout> about = frmAbout;
    about->show();
    about->close();
    ASSERT_FALSE(about.isNull()) << "closing deleted the window";
    EXPECT_FALSE(about->isVisible());
    // The global frmAbout must still point to the same window, so showing it again reuses it.
    EXPECT_EQ(frmAbout, about.data());
    about->show();
    EXPECT_TRUE(about->isVisible());
    about->close();
}

TEST_F(StartUpTest, ClosingTheMainWindowEndsTheEventLoop) {
    StartProgram();
    frmMain->show();
    // A child form is shown as well, so closing the main window must end the loop even with
    // another window open.
    auto* view = new TForm(frmMain);
    view->show();
    // The close is queued with a zero timer so that it runs inside QCoreApplication::exec below.
    QTimer::singleShot(0, frmMain, [] { frmMain->Close(); });
    QTimer failsafe;
    failsafe.setSingleShot(true);
    bool timedOut = false;
    // If the loop never ends, the failsafe quits it after 5000 ms and sets timedOut, so the test
    // fails instead of hanging.
    QObject::connect(&failsafe, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::quit();
    });
    failsafe.start(5000);
    QCoreApplication::exec();
    EXPECT_FALSE(timedOut);
    StopProgram();
    EXPECT_EQ(frmMain, nullptr);
}

TEST_F(StartUpTest, ModalShowingReturnsWhenTheWindowCloses) {
    StartProgram();
    frmMain->show();
    // ShowModal runs its own loop, so the checks and Close run from a timer that fires inside it.
    QTimer::singleShot(0, frmSlide, [] {
        EXPECT_TRUE(frmSlide->isVisible());
        EXPECT_TRUE(frmSlide->IsModalShowing());
        frmSlide->Close();
    });
    frmSlide->ShowModal();
    EXPECT_FALSE(frmSlide->isVisible());
    EXPECT_FALSE(frmSlide->IsModalShowing());
}

// Without a display both programs say so in one line and exit with 1, instead
// of aborting with a core dump and advice to reinstall.
TEST(NoDisplay, BothProgramsPrintOneLineAndExitWithOne) {
    // Each case gives the DISPLAY value to set, or none, and the text the error line must contain.
    const struct {
        const char* display;  // nullptr: not set
        const char* says;
    } cases[] = {
        {nullptr, "DISPLAY is not set"},
        {":9999", "cannot connect to the display :9999"},
    };
    for (const char* program : {"quimbly", "quimbly-help"}) {
        for (const auto& c : cases) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // Both display variables are removed and the xcb platform is forced, so only the
            // DISPLAY set below decides where the program connects.
            environment.remove("DISPLAY");
            environment.remove("WAYLAND_DISPLAY");
            environment.insert("QT_QPA_PLATFORM", "xcb");
            if (c.display)
                environment.insert("DISPLAY", c.display);
            QProcess process;
            process.setProcessEnvironment(environment);
            // The help viewer takes its file and request; the program itself no argument.
            const QStringList arguments = QByteArray(program) == "quimbly-help"
                                              ? QStringList{"/nonexistent/Quimbly.hlp", "--contents"}
                                              : QStringList{};
            process.start(QStringLiteral(QUIMBLY_BIN_DIR "/") + program, arguments);
            // The 60 s limit fails the test if a program hangs instead of exiting.
            ASSERT_TRUE(process.waitForFinished(60000)) << program;
            const QByteArray err = process.readAllStandardError();
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << program;
            EXPECT_EQ(process.exitCode(), 1) << program;
            // Exactly one newline in stderr means a single line with no further output.
            EXPECT_EQ(err.count('\n'), 1) << program << ": " << err.toStdString();
            // The line starts with the program name and a colon, e.g. "quimbly-help: ...".
            EXPECT_TRUE(err.startsWith(QByteArray(program) + ": ")) << err.toStdString();
            EXPECT_TRUE(err.contains(c.says)) << err.toStdString();
        }
    }
}
