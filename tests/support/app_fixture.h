#pragma once
// Fixtures shared by the GUI tests.

#include <gtest/gtest.h>

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

#include "toolkit/ini_file.h"

// The whole program started as main() starts it, with its program folder and
// the user's configuration folder (XDG_CONFIG_HOME) in temporary folders so
// that no two tests share a state file.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program (the four windows); call after preparing programDir.
    // stateWriter, when given, writes the state file at the end.
    void StartProgram(TIniFile::TContentsWriter stateWriter = {});
    void StopProgram();

    QString ProgramDir() const { return programDir_.path() + "/"; }
    // Where the state file goes when the program folder holds none.
    QString UserStatePath() const { return configDir_.path() + "/quimbly/STATE.INI"; }

    QTemporaryDir programDir_;
    QTemporaryDir configDir_;
    QByteArray savedConfigHome_;
    bool started_ = false;
};

// Records every message box shown while it lives and dismisses each one from
// the box's own modal loop, as a user pressing Enter would.
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    QStringList texts;
    QStringList captions;

private:
    QMetaObject::Connection connection_;
};
