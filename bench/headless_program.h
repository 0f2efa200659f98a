#pragma once
// The program's application objects, on the offscreen platform unless another
// is chosen, for benchmarks that drive its windows. Every message box is
// dismissed as soon as it shows, so a limit message never waits for a user.

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "engine/picture_engine.h"
#include "tests/support/test_engine.h"
#include "toolkit/application.h"

class THeadlessProgram {
public:
    // cacheHome: where kept thumbnails go, for a run whose processes share
    // them; empty for a cache folder of this process's own.
    THeadlessProgram(int& argc, char** argv, const QByteArray& cacheHome = {})
        : app_(OffscreenUnlessChosen(argc, cacheHome), argv) {
        app_.setQuitOnLastWindowClosed(false);
        QObject::connect(Application, &TApplication::messageBoxShown,
                         [](QDialog* box, const QString&, const QString&) {
                             QTimer::singleShot(0, box, &QDialog::accept);
                         });
        SetTestEngine(&engine_);
    }
    ~THeadlessProgram() { SetTestEngine(nullptr); }

private:
    // Before QApplication exists, which reads the platform. Kept thumbnails
    // go to a cache folder of the run's, never the user's.
    int& OffscreenUnlessChosen(int& argc, const QByteArray& cacheHome) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_CACHE_HOME", cacheHome.isEmpty() ? QFile::encodeName(cacheHome_.path()) : cacheHome);
        return argc;
    }

    QTemporaryDir cacheHome_;
    TGuardedApplication app_;
    TApplication application_;
    TPictureEngine engine_;  // the program's, made as its main makes it
};
