// Test entry point: one guarded QApplication on the offscreen platform and the
// application object, as the program has them.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "engine/picture_engine.h"
#include "tests/support/test_engine.h"
#include "toolkit/application.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing a test starts may touch the user's own configuration or cache.
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    QTemporaryDir cacheHome;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome.path()));
    ::testing::InitGoogleTest(&argc, argv);
    TGuardedApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TApplication application;
    int status = 0;
    {
        TPictureEngine engine;  // with the thumbnail folder in the temporary cache home
        SetTestEngine(&engine);
        status = RUN_ALL_TESTS();
        SetTestEngine(nullptr);
    }
    return status;
}
