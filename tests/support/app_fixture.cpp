/*
 * Gives each test its own program folder and configuration folder, with XDG_CONFIG_HOME pointed at
 * the latter. It starts the whole program through StartUp with the test engine and shuts it down
 * at TearDown, before restoring the variable. StopProgram does nothing unless a start is recorded,
 * so it can be called from both a test and TearDown. MessageBoxRecorder listens to the
 * application's message box signal for as long as it lives.
 */
#include "tests/support/app_fixture.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include "app/startup.h"
#include "browser/frm_main.h"
#include "toolkit/application.h"
#include "engine/picture_engine.h"
#include "tests/support/test_engine.h"

void AppFixture::SetUp() {
    ASSERT_TRUE(programDir_.isValid());
    ASSERT_TRUE(configDir_.isValid());
    // Saved so that TearDown can put back whatever the environment held before.
    savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configDir_.path()));
}

void AppFixture::TearDown() {
    StopProgram();
    qputenv("XDG_CONFIG_HOME", savedConfigHome_);
}

void AppFixture::StartProgram(TIniFile::TContentsWriter stateWriter) {
    StartUp(TestEngine(), {ProgramDir(), std::move(stateWriter)});
    started_ = true;
}

void AppFixture::StopProgram() {
    if (!started_)
        return;
    ShutDown();
    started_ = false;
}

MessageBoxRecorder::MessageBoxRecorder() {
    connection_ = QObject::connect(Application, &TApplication::messageBoxShown,
                                   [this](QDialog* box, const QString& caption, const QString& text) {
                                       captions << caption;
                                       texts << text;
                                       // Tied to the box as context, the accept runs once the
                                       // box's own event loop processes events, and it is dropped
                                       // if the box is destroyed first.
                                       QTimer::singleShot(0, box, &QDialog::accept);
                                   });
}

MessageBoxRecorder::~MessageBoxRecorder() { QObject::disconnect(connection_); }
