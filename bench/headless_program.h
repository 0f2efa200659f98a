#pragma once
// The program's application objects, on the offscreen platform unless another
// is chosen, for benchmarks that drive its windows. Every message box is
// dismissed as soon as it shows, so a limit message never waits for a user.

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "toolkit/application.h"

class THeadlessProgram {
public:
    THeadlessProgram(int& argc, char** argv) : app_(OffscreenUnlessChosen(argc), argv) {
        app_.setQuitOnLastWindowClosed(false);
        QObject::connect(Application, &TApplication::messageBoxShown,
                         [](QDialog* box, const QString&, const QString&) {
                             QTimer::singleShot(0, box, &QDialog::accept);
                         });
    }

private:
    // Before QApplication exists, which reads the platform. Kept thumbnails
    // go to a cache folder of the run's own, never the user's.
    int& OffscreenUnlessChosen(int& argc) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome_.path()));
        return argc;
    }

    QTemporaryDir cacheHome_;
    TGuardedApplication app_;
    TApplication application_;
};
