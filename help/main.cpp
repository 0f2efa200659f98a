// quimbly-help: shows the topics of one help file. Started with the help
// file and one request; a start for a help file that a running viewer
// already shows hands its request to that viewer and ends.

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <cstdio>

#include "help/help_protocol.h"
#include "help/help_server.h"
#include "help/help_window.h"
#include "base/file_names.h"
#include "toolkit/display_check.h"

int main(int argc, char** argv) {
    ExitCleanlyWithoutDisplay(argv[0]);
    QApplication app(argc, argv);
    // The arguments by their bytes: a help file in a folder whose name is not
    // UTF-8 keeps its name.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << DecodeFileName(QByteArray(argv[i]));
    const auto commandLine = ParseHelpCommandLine(arguments);
    if (!commandLine) {
        std::fputs("usage: quimbly-help FILE [--contents | --finder | --context N]\n", stderr);
        return 2;
    }
    const QString& helpFile = commandLine->helpFile;

    // Two starts at the same moment must not both become the viewer. A start
    // that has not got the lock within 5 s (the other one hangs) asks, and
    // serves itself when nobody answers, rather than show no help at all.
    QLockFile lock(QDir::temp().filePath(HelpServerName(helpFile) + QStringLiteral(".lock")));
    const bool locked = lock.tryLock(5000);
    if (AskHelpViewer(helpFile, HelpRequestLine(commandLine->request)) == QStringLiteral("ok"))
        return 0;

    THelpWindow window(helpFile);
    THelpServer server(helpFile, window);
    server.Listen();
    if (locked)
        lock.unlock();

    window.Serve(commandLine->request);
    window.show();
    window.raise();
    window.activateWindow();
    return QApplication::exec();
}
