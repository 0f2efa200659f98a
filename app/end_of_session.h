#pragma once
// The program ended from outside ends as File > Exit ends it: a logout or
// `kill` (SIGTERM), a closed terminal (SIGHUP) and Ctrl+C (SIGINT) close the
// main window, so that the state is saved and everything shuts down as usual.
// The session manager's request to save at a logout saves the state at once,
// since the session may end the program without waiting for it.

#include <QObject>
#include <csignal>
#include <memory>

class QSocketNotifier;

class TEndOfSession : public QObject {
public:
    // Catches the three signals from now on; one ignored when the program
    // started (as nohup leaves SIGHUP) stays ignored. The handler only notes
    // the signal; nothing else happens until Listen(). Each handler serves
    // once: the same signal again ends the program at once, should the save
    // hang. One instance at a time.
    TEndOfSession();
    // Gives the signals their dispositions back.
    ~TEndOfSession() override;

    TEndOfSession(const TEndOfSession&) = delete;
    TEndOfSession& operator=(const TEndOfSession&) = delete;

    // From now on a caught signal, also one caught before, closes the main
    // window. Called as the event loop starts: before it, a close could not
    // end the program.
    void Listen();

private:
    void Close();

    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction old_[3] = {};
    bool caught_[3] = {};
};
