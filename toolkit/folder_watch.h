#pragma once
// TFolderWatch: tells when the entries of one folder may have changed, or the
// folder itself may have gone (deleted, renamed, one of the folders above it
// renamed, its file system unmounted). Built on inotify, by the folder's own
// bytes, so a name that is not UTF-8 is watched like any other.
//
// Changes come in bursts (a copy of a thousand photos), so OnChange is not run
// per change: the first change of a quiet spell waits a moment for more, and
// after each run the next one waits at least a pause that grows with how long
// the handler took, capped so that a change is shown within a second. The
// handler runs with the watches already renewed, so a change made while it
// reads the folder is never lost.

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

class TFolderWatch : public QObject {
    Q_OBJECT
public:
    explicit TFolderWatch(QObject* owner = nullptr);
    ~TFolderWatch() override;

    // Watches this absolute folder from now on; empty stops watching. A folder
    // that cannot be watched (no inotify, the watch limit reached) is simply
    // not followed.
    void Watch(const QString& folder);
    QString Folder() const { return folder_; }

    // Runs inside the guard after changes, at most once per pause.
    std::function<void()> OnChange;

    static constexpr std::chrono::milliseconds Settle{100};
    static constexpr std::chrono::milliseconds MinPause{250};
    static constexpr std::chrono::milliseconds MaxPause{750};

private:
    void Arm();
    void Disarm();
    void TakeEvents();
    void Run();

    QString folder_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<int> watches_;
    QTimer timer_;
    std::chrono::steady_clock::time_point nextAllowed_{};  // no run before this
};
