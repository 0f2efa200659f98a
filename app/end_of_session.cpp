/*
 * Turns SIGTERM, SIGHUP and SIGINT into an orderly exit. The handler only writes one byte to a
 * non-blocking self-pipe. A QSocketNotifier on the pipe's read end, enabled by Listen, calls Close
 * from the event loop. Close drains the pipe and runs File > Exit on the main window, or quits
 * when that window does not exist. The destructor puts the old dispositions back and closes the
 * pipe.
 */
#include "app/end_of_session.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "app/startup.h"
#include "browser/frm_main.h"
#include "toolkit/application.h"

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The self-pipe from the handler to the event loop: read end, write end.
int signalPipe[2] = {-1, -1};
// An atomic copy of the write end lets the handler read it without locking; it is -1 while there
// is no pipe.
std::atomic<int> writeEnd{-1};

void NoteSignal(int signal) {
    // errno is saved because the handler can interrupt code that is about to check it.
    const int savedErrno = errno;
    const int fd = writeEnd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const char byte = static_cast<char>(signal);
        // A full pipe already holds a byte for the event loop.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

TEndOfSession::TEndOfSession() {
    // A second instance, or a failed pipe2, leaves the object without a notifier: no signal is
    // caught, and Listen and the destructor do nothing.
    if (signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    writeEnd.store(signalPipe[1]);
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    // Bytes written before Listen stay in the pipe and make it readable, so the notifier fires as
    // soon as it is enabled.
    notifier_->setEnabled(false);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Close(); });
    for (int i = 0; i < 3; ++i) {
        struct sigaction action {};
        action.sa_handler = NoteSignal;
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        ::sigemptyset(&action.sa_mask);
        // Called with a null new action, sigaction only reads the current disposition; an ignored
        // signal is skipped and its caught_ entry stays false.
        if (::sigaction(kSignals[i], nullptr, &old_[i]) != 0 || old_[i].sa_handler == SIG_IGN)
            continue;
        caught_[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
    On(qGuiApp, &QGuiApplication::commitDataRequest, this, [] { SaveStateNow(); });
}

TEndOfSession::~TEndOfSession() {
    if (!notifier_)
        return;
    for (int i = 0; i < 3; ++i) {
        if (caught_[i])
            ::sigaction(kSignals[i], &old_[i], nullptr);
    }
    // Clearing the write end first keeps a late signal from writing to a closed or reused
    // descriptor.
    writeEnd.store(-1);
    notifier_.reset();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void TEndOfSession::Listen() {
    if (notifier_)
        notifier_->setEnabled(true);
}

void TEndOfSession::Close() {
    char bytes[64];
    // Draining the pipe stops the notifier from firing again, so several signals cause one close.
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    if (frmMain)
        Guard(frmMain, [] { frmMain->mnuFileXClick(frmMain->mnuFileX); });
    else
        QCoreApplication::quit();
}
