#include <QGuiApplication>
#include <iostream>

#include "app/command_line.h"
#include "app/end_of_session.h"
#include "app/screen_colours.h"
#include "app/startup.h"
#include "browser/frm_main.h"
#include "engine/picture_engine.h"
#include "toolkit/application.h"
#include "toolkit/display_check.h"

int main(int argc, char** argv) {
    const TCommandLine command = ParseCommandLine(argc, argv);
    if (command.Action != TCommandLine::Run)
        return AnswerCommandLine(command, std::cout, std::cerr);
    ExitCleanlyWithoutDisplay(argv[0]);
    const QStringList paths = ExistingPaths(command.Paths, std::cerr);
    PreferX11Platform();
    // Lets the desktop match the windows to the desktop entry (the Wayland app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(QUIMBLY_APP_ID));
    TGuardedApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TApplication application;
    // Start-up: the engine first (its workers start), then the windows that
    // show pictures through it.
    TPictureEngine engine;
    TScreenColours screenColours(engine);
    TEndOfSession endOfSession;
    StartUp(engine);
    Guard(frmMain, [&] { frmMain->OpenPaths(paths); });
    frmMain->show();
    endOfSession.Listen();
    const int status = app.exec();
    // Shutdown, in reverse: the windows (with every picture box), then the
    // engine (~TPictureEngine: its workers stopped and joined before its
    // caches go), then the application object.
    ShutDown();
    return status;
}
