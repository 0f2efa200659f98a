#include "toolkit/help_bridge.h"

#include <QByteArray>
#include <QStringList>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "base/file_names.h"
#include "toolkit/application.h"

extern char** environ;

namespace {

// Starts program with arguments, each by its bytes (Qt's own process start
// encodes them its way, which turns a name that is not UTF-8 into another),
// detached: a grandchild whose parent ends at once, so nobody waits for it.
// Between fork and exec only async-signal-safe calls: the other threads' locks
// are not ours to trust there.
void StartDetached(const QString& program, const QStringList& arguments) {
    std::vector<QByteArray> bytes{EncodeFileName(program)};
    for (const QString& argument : arguments)
        bytes.push_back(EncodeFileName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return;
    if (child == 0) {
        ::setsid();
        if (::fork() == 0)
            ::execve(argv[0], argv.data(), environ);
        ::_exit(0);
    }
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

QString BundledHelpViewer() { return ProgramFolder() + QStringLiteral("/quimbly-help"); }

void SendHelpRequest(const QString& viewer, const QString& helpFile, int command, int data) {
    QStringList arguments{helpFile};
    switch (command) {
    case HELP_CONTENTS:
        arguments << QStringLiteral("--contents");
        break;
    case HELP_FINDER:
        arguments << QStringLiteral("--finder");
        break;
    case HELP_CONTEXT:
        arguments << QStringLiteral("--context") << QString::number(data);
        break;
    default:
        return;
    }
    // The viewer starts on its own and outlives nothing of ours; if it cannot
    // start there is nobody to tell, so the result is not looked at.
    StartDetached(viewer, arguments);
}
