#include "toolkit/folder_watch.h"

#include <QSocketNotifier>
#include <algorithm>
#include <sys/inotify.h>
#include <unistd.h>

#include "base/file_names.h"
#include "toolkit/application.h"

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// The folder's entries come and go; the folder itself goes.
constexpr uint32_t kEntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr uint32_t kSelfEvents = IN_DELETE_SELF | IN_MOVE_SELF;
// Reads per wake-up: a writer faster than we read must not hold the thread.
constexpr int kMaxReads = 64;

// The folders above folder, up to but without "/", which never goes.
QStringList FoldersAbove(const QString& folder) {
    QStringList above;
    for (qsizetype cut = folder.lastIndexOf(u'/'); cut > 0; cut = folder.lastIndexOf(u'/', cut - 1))
        above << folder.left(cut);
    return above;
}

}  // namespace

TFolderWatch::TFolderWatch(QObject* owner) : QObject(owner) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { Run(); });
}

TFolderWatch::~TFolderWatch() {
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

void TFolderWatch::Watch(const QString& folder) {
    folder_ = folder;
    timer_.stop();  // what was pending concerned the folder before
    if (folder_.isEmpty())
        Disarm();
    else
        Arm();
}

void TFolderWatch::Arm() {
    if (fd_ < 0) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0)
            return;
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Guard(this, [this] { TakeEvents(); }); });
    }
    // Adding a watch on a folder already watched gives its old number back.
    std::vector<int> armed;
    const auto add = [&](const QString& folder, uint32_t events) {
        const int wd = ::inotify_add_watch(fd_, EncodeFileName(folder).constData(), events | IN_ONLYDIR);
        if (wd >= 0)
            armed.push_back(wd);
    };
    add(folder_, kEntryEvents | kSelfEvents);
    for (const QString& above : FoldersAbove(folder_))
        add(above, kSelfEvents);
    for (const int old : watches_)
        if (std::find(armed.begin(), armed.end(), old) == armed.end())
            ::inotify_rm_watch(fd_, old);
    watches_ = std::move(armed);
}

void TFolderWatch::Disarm() {
    for (const int wd : watches_)
        ::inotify_rm_watch(fd_, wd);
    watches_.clear();
}

void TFolderWatch::TakeEvents() {
    alignas(inotify_event) char buffer[16 * 1024];
    bool changed = false;
    for (int reads = 0; reads < kMaxReads; ++reads) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // A watch we removed ourselves says so; a folder that went said so before.
            if (!(event->mask & IN_IGNORED))
                changed = true;
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
    if (!changed || timer_.isActive() || folder_.isEmpty())
        return;
    const auto wait = std::chrono::ceil<milliseconds>(nextAllowed_ - Clock::now());
    timer_.start(std::max<milliseconds>(Settle, wait));
}

void TFolderWatch::Run() {
    Arm();  // before the handler reads: whatever changes from here on is reported again
    const auto start = Clock::now();
    RunHandler(this, OnChange);
    const auto end = Clock::now();
    // A folder that takes long to read is read less often, so the windows keep answering.
    nextAllowed_ = end + std::clamp(4 * std::chrono::duration_cast<milliseconds>(end - start), MinPause, MaxPause);
}
