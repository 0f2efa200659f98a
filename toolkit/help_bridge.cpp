#include "toolkit/help_bridge.h"

#include <QByteArray>
#include <QStringList>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <vector>

#include "base/file_names.h"
#include "toolkit/application.h"

extern char** environ;

namespace {

// Waits for the child's end on a thread of its own, so that no zombie is left
// behind and the interface never waits for the viewer, whose window may stay
// open for as long as the program runs.
void ReapWhenItEnds(pid_t child) {
    try {
        std::thread([child] {
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child stays a zombie until the program ends.
    }
}

// Starts program with arguments, each by its bytes (Qt's own process start
// encodes them its way, which turns a name that is not UTF-8 into another), in
// a session of its own so that a terminal's Ctrl+C or hang-up meant for us
// does not reach it. posix_spawn, not fork: no copy of a process that may hold
// hundreds of MiB of pictures, and the viewer starts with every signal at its
// default and none blocked, whatever this process catches, ignores or blocks.
void StartDetached(const QString& program, const QStringList& arguments) {
    std::vector<QByteArray> bytes{EncodeFileName(program)};
    for (const QString& argument : arguments)
        bytes.push_back(EncodeFileName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    if (::posix_spawnattr_init(&attributes) != 0)
        return;
    sigset_t defaults;
    ::sigfillset(&defaults);
    ::sigdelset(&defaults, SIGKILL);
    ::sigdelset(&defaults, SIGSTOP);
    sigset_t none;
    ::sigemptyset(&none);
    pid_t child = -1;
    const bool ready =
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID) ==
            0 &&
        ::posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
        ::posix_spawnattr_setsigmask(&attributes, &none) == 0;
    const bool started = ready && ::posix_spawn(&child, argv[0], nullptr, &attributes, argv.data(), environ) == 0;
    ::posix_spawnattr_destroy(&attributes);
    if (started)
        ReapWhenItEnds(child);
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
