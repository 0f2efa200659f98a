#include "thumbnails/thumbnail_store.h"

#include <QCryptographicHash>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/environment.h"
#include "base/system_call.h"

namespace {

constexpr std::uint64_t kDefaultLimit = std::uint64_t{256} << 20;
// No thumbnail file is anywhere near this; a larger one is not ours.
constexpr qint64 kMaxEntryBytes = qint64{64} << 20;
constexpr const char* kTemporaryPrefix = "tmp-";

QByteArray FileNameOf(const QByteArray& key) {
    return QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex();
}

bool IsEntryName(const char* name) {
    const std::size_t length = std::strlen(name);
    return length == 40 && std::all_of(name, name + length, [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Reads a whole regular file of at most kMaxEntryBytes; marks it used just now.
std::optional<QByteArray> ReadEntryFile(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> result;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxEntryBytes) {
        QByteArray bytes(static_cast<qsizetype>(info.st_size), Qt::Uninitialized);
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = RetryOnInterrupt(
                [&] { return ::read(fd, bytes.data() + done, static_cast<std::size_t>(bytes.size() - done)); });
            if (n <= 0)
                break;
            done += n;
        }
        if (done == bytes.size()) {
            ::futimens(fd, nullptr);  // the modification time tells which were used least recently
            result = std::move(bytes);
        }
    }
    ::close(fd);
    return result;
}

// A folder made private to the user, or one that exists already.
bool MakeFolderOnce(const QByteArray& path) {
    if (::mkdir(path.constData(), 0700) == 0)
        return true;
    struct stat info {};
    return errno == EEXIST && ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Takes away what group and others may do in a folder of ours (an older
// version or a umask may have made it); adds nothing the user took away.
bool KeepPrivate(const QByteArray& path) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return false;
    return (info.st_mode & 077) == 0 || ::chmod(path.constData(), info.st_mode & 0700) == 0;
}

QByteArray EnvironmentPath(const char* name) {
    const QByteArray value = qgetenv(name);
    return value.startsWith('/') ? value : QByteArray();
}

}  // namespace

TThumbnailStore::TThumbnailStore(QByteArray folder, std::uint64_t limit) : folder_(std::move(folder)), limit_(limit) {}

QByteArray TThumbnailStore::DefaultFolder() {
    if (qgetenv("QUIMBLY_THUMBNAIL_CACHE") == "off")
        return {};
    QByteArray base = EnvironmentPath("XDG_CACHE_HOME");
    if (base.isEmpty()) {
        base = EnvironmentPath("HOME");
        if (base.isEmpty())
            return {};
        base += "/.cache";
    }
    return base + "/quimbly/thumbnails";
}

std::uint64_t TThumbnailStore::DefaultLimit() {
    return MiBFromEnvironment("QUIMBLY_THUMBNAIL_CACHE_MIB", std::uint64_t{1} << 30).value_or(kDefaultLimit);
}

QByteArray TThumbnailStore::Folder() const {
    std::lock_guard lock(mutex_);
    return folder_;
}

std::optional<QByteArray> TThumbnailStore::Read(const QByteArray& key) {
    const QByteArray folder = Folder();
    if (folder.isEmpty())
        return std::nullopt;
    return ReadEntryFile(folder + '/' + FileNameOf(key));
}

void TThumbnailStore::Write(const QByteArray& key, const QByteArray& entry) {
    QByteArray folder;
    {
        std::lock_guard lock(mutex_);
        if (folder_.isEmpty() || !MakeFolder())
            return;
        folder = folder_;
    }
    if (static_cast<std::uint64_t>(entry.size()) > limit_)
        return;
    QByteArray temporary = folder + '/' + kTemporaryPrefix + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // 0600
    if (fd < 0)
        return TurnOff();
    const bool written = WriteAll(fd, entry.constData(), static_cast<std::size_t>(entry.size()));
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.constData(), (folder + '/' + FileNameOf(key)).constData()) != 0) {
        ::unlink(temporary.constData());
        return TurnOff();
    }
    CountWritten(static_cast<std::uint64_t>(entry.size()));
}

// Called with mutex_ held: the cache folder and the folders above it, made once.
bool TThumbnailStore::MakeFolder() {
    if (folderMade_)
        return true;
    for (qsizetype slash = folder_.indexOf('/', 1); slash != -1; slash = folder_.indexOf('/', slash + 1))
        MakeFolderOnce(folder_.left(slash));
    const QByteArray own = folder_.left(folder_.lastIndexOf('/'));  // quimbly/
    if (!MakeFolderOnce(folder_) || !KeepPrivate(own) || !KeepPrivate(folder_) ||
        ::access(folder_.constData(), W_OK | X_OK) != 0) {
        folder_.clear();
        return false;
    }
    folderMade_ = true;
    return true;
}

void TThumbnailStore::TurnOff() {
    std::lock_guard lock(mutex_);
    folder_.clear();
}

void TThumbnailStore::CountWritten(std::uint64_t bytes) {
    std::lock_guard lock(mutex_);
    if (!bytes_) {
        RemoveLeastRecentlyUsed();  // counts what is there
        return;
    }
    *bytes_ += bytes;
    if (*bytes_ > limit_)
        RemoveLeastRecentlyUsed();
}

// Called with mutex_ held: counts the files (a thumbnail replaced or
// written by another run is counted once) and removes the least recently used
// until the rest takes at most nine tenths of the bound, so that the next few
// writes need no new count. Temporary files a crashed run left are removed.
void TThumbnailStore::RemoveLeastRecentlyUsed() {
    if (folder_.isEmpty())
        return;
    DIR* dir = ::opendir(folder_.constData());
    if (!dir)
        return;
    struct File {
        QByteArray path;
        std::uint64_t bytes;
        struct timespec used;
    };
    std::vector<File> files;
    std::uint64_t total = 0;
    const time_t now = ::time(nullptr);
    while (const dirent* item = ::readdir(dir)) {
        const QByteArray path = folder_ + '/' + item->d_name;
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (std::strncmp(item->d_name, kTemporaryPrefix, std::strlen(kTemporaryPrefix)) == 0) {
            if (now - info.st_mtim.tv_sec > 3600)
                ::unlink(path.constData());
            continue;
        }
        if (!IsEntryName(item->d_name))
            continue;
        files.push_back({path, static_cast<std::uint64_t>(info.st_size), info.st_mtim});
        total += files.back().bytes;
    }
    ::closedir(dir);
    if (total > limit_) {
        std::sort(files.begin(), files.end(), [](const File& a, const File& b) {
            return a.used.tv_sec != b.used.tv_sec ? a.used.tv_sec < b.used.tv_sec : a.used.tv_nsec < b.used.tv_nsec;
        });
        const std::uint64_t target = limit_ / 10 * 9;
        for (const File& file : files) {
            if (total <= target)
                break;
            if (::unlink(file.path.constData()) == 0)
                total -= file.bytes;
        }
    }
    bytes_ = total;
}
