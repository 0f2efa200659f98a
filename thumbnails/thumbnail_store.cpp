#include "thumbnails/thumbnail_store.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <cerrno>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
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

// Reads a whole regular file of at most kMaxEntryBytes in folder; marks it used just now.
std::optional<QByteArray> ReadEntryFile(int folder, const QByteArray& name) {
    const int fd = RetryOnInterrupt(
        [&] { return ::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK); });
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

// A folder of ours: opened without following a link in its last part, owned
// by the user, and then made private to the user (an older version or a
// umask may have opened it to others; nothing the user took away is added).
// -1 when it is not ours or cannot be written: then there is no disk cache.
int OpenOwnFolder(int parent, const char* name, bool create) {
    if (create && ::mkdirat(parent, name, 0700) != 0 && errno != EEXIST)
        return -1;
    const int fd = RetryOnInterrupt(
        [&] { return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
    if (fd < 0)
        return -1;
    struct stat info {};
    const bool ours = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
                      ((info.st_mode & 077) == 0 || ::fchmod(fd, info.st_mode & 0700) == 0) &&
                      ::faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) == 0;
    if (!ours) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

// A name no other writer picks at the same moment.
QByteArray TemporaryName() {
    return kTemporaryPrefix + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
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
    std::lock_guard lock(folderMutex_);
    return refused_ ? QByteArray() : folder_;
}

TThumbnailStore::~TThumbnailStore() {
    if (fd_ >= 0)
        ::close(fd_);
}

// The folder's descriptor, opened (and with create, made with the folders
// above it) once; -1 while there is none.
int TThumbnailStore::FolderFd(bool create) {
    std::lock_guard lock(folderMutex_);
    if (fd_ >= 0 || refused_ || folder_.isEmpty())
        return fd_;
    const qsizetype slash = folder_.lastIndexOf('/');
    const qsizetype above = folder_.lastIndexOf('/', slash - 1);  // quimbly/thumbnails: both ours
    if (slash <= 0 || above < 0) {
        refused_ = true;
        return -1;
    }
    // Every name made before a descriptor is opened, so that none is left
    // open when memory for one is refused.
    const QByteArray home = folder_.left(above).isEmpty() ? QByteArray("/") : folder_.left(above);
    const QByteArray ownName = folder_.mid(above + 1, slash - above - 1);
    const QByteArray leafName = folder_.mid(slash + 1);
    if (create) {
        for (qsizetype at = home.indexOf('/', 1); at != -1; at = home.indexOf('/', at + 1))
            ::mkdir(home.left(at).constData(), 0700);
        ::mkdir(home.constData(), 0700);
    }
    const int homeFd = RetryOnInterrupt([&] { return ::open(home.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (homeFd < 0) {
        refused_ = create;  // nowhere to make it
        return -1;
    }
    // A folder not there yet is made by the first write; any other failure
    // (a link, another user's, not writable) means no disk cache.
    const int own = OpenOwnFolder(homeFd, ownName.constData(), create);
    const bool ownMissing = own < 0 && errno == ENOENT;
    ::close(homeFd);
    if (own < 0) {
        refused_ = create || !ownMissing;
        return -1;
    }
    fd_ = OpenOwnFolder(own, leafName.constData(), create);
    const bool leafMissing = fd_ < 0 && errno == ENOENT;
    ::close(own);
    if (fd_ < 0)
        refused_ = create || !leafMissing;
    return fd_;
}

std::optional<QByteArray> TThumbnailStore::Read(const QByteArray& key) {
    const int folder = FolderFd(false);
    if (folder < 0)
        return std::nullopt;
    return ReadEntryFile(folder, FileNameOf(key));
}

void TThumbnailStore::Write(const QByteArray& key, const QByteArray& entry) {
    if (static_cast<std::uint64_t>(entry.size()) > limit_)
        return;
    const int folder = FolderFd(true);
    if (folder < 0)
        return;
    if (WriteEntryFile(folder, FileNameOf(key), entry))
        return CountWritten(folder, static_cast<std::uint64_t>(entry.size()));
    // A full disk: room is made by letting the least recently used go, once.
    // Any other failure (out of descriptors, say) costs this thumbnail only.
    if (errno != ENOSPC && errno != EDQUOT)
        return;
    {
        std::lock_guard lock(countMutex_);
        RemoveLeastRecentlyUsed(folder, limit_ / 2);
    }
    if (WriteEntryFile(folder, FileNameOf(key), entry))
        CountWritten(folder, static_cast<std::uint64_t>(entry.size()));
}

// Writes a temporary file and renames it into place: readers see the whole
// entry or none. Nothing is left behind on a failure; errno tells it.
bool TThumbnailStore::WriteEntryFile(int folder, const QByteArray& name, const QByteArray& entry) {
    const QByteArray temporary = TemporaryName();
    const int fd = RetryOnInterrupt([&] {
        return ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    });
    if (fd < 0)
        return false;
    bool done = WriteAll(fd, entry.constData(), static_cast<std::size_t>(entry.size()));
    int failure = errno;
    if (::close(fd) != 0 && done) {
        done = false;
        failure = errno;
    }
    if (done && ::renameat(folder, temporary.constData(), folder, name.constData()) == 0)
        return true;
    if (done)
        failure = errno;
    ::unlinkat(folder, temporary.constData(), 0);
    errno = failure;
    return false;
}

// Counts what this store wrote since it last counted the folder; another
// program writing the same folder is seen at the next count, which comes at
// least every twentieth of the bound, so that the folder stays within a
// tenth of it.
void TThumbnailStore::CountWritten(int folder, std::uint64_t bytes) {
    std::lock_guard lock(countMutex_);
    sinceCount_ += bytes;
    if (!bytes_ || *bytes_ + sinceCount_ > limit_ || sinceCount_ > limit_ / 20)
        RemoveLeastRecentlyUsed(folder, limit_ / 10 * 9);
}

// Called with countMutex_ held (never the folder's, which reads take):
// counts the files (a thumbnail replaced or written by another run is counted
// once) and, when they are over the bound, removes the least recently used
// until the rest takes at most target, so that the next few writes need no
// new count. Temporary files a crashed run left are removed.
void TThumbnailStore::RemoveLeastRecentlyUsed(int folder, std::uint64_t target) {
    sinceCount_ = 0;
    const int listed = ::dup(folder);
    // Closed however the count ends (memory for the list may be refused).
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(listed >= 0 ? ::fdopendir(listed) : nullptr, ::closedir);
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    ::rewinddir(dir.get());  // the copy shares the folder descriptor's place, left at the end by the last count
    struct File {
        QByteArray name;
        std::uint64_t bytes;
        struct timespec used;
    };
    std::vector<File> files;
    std::uint64_t total = 0;
    const time_t now = ::time(nullptr);
    while (const dirent* item = ::readdir(dir.get())) {
        struct stat info {};
        if (::fstatat(folder, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (std::strncmp(item->d_name, kTemporaryPrefix, std::strlen(kTemporaryPrefix)) == 0) {
            if (now - info.st_mtim.tv_sec > 3600)
                ::unlinkat(folder, item->d_name, 0);
            continue;
        }
        if (!IsEntryName(item->d_name))
            continue;
        files.push_back({item->d_name, static_cast<std::uint64_t>(info.st_size), info.st_mtim});
        total += files.back().bytes;
    }
    if (total > limit_ || target < limit_ / 10 * 9) {
        std::sort(files.begin(), files.end(), [](const File& a, const File& b) {
            return a.used.tv_sec != b.used.tv_sec ? a.used.tv_sec < b.used.tv_sec : a.used.tv_nsec < b.used.tv_nsec;
        });
        for (const File& file : files) {
            if (total <= target)
                break;
            if (::unlinkat(folder, file.name.constData(), 0) == 0)
                total -= file.bytes;
        }
    }
    bytes_ = total;
}
