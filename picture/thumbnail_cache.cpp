/*
 * Keeps rendered JPEG thumbnails in two tiers: a least-recently-used list in memory within a byte
 * bound, and one file per thumbnail in a private cache folder within a disk bound. A thumbnail is
 * found by a key built from the rendering and decoder versions, the file's identity and the shape;
 * an entry file is named after the key's SHA-1 and also stores the full key, so a hash collision
 * cannot give another picture's pixels. JPEGRenderThumbnail asks memory, then disk, and only then
 * renders, keeping the result in both. A failure to make the folder, or to create, write or rename
 * an entry file, turns disk use off from then on, while the memory tier goes on.
 */
#include "picture/thumbnail_cache.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" {
#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>
}

namespace {

// Raise whenever a change to decoding, scaling or the outcome gives a
// thumbnail other pixels than before: thumbnails kept by an older version are
// then never found again, and age out of the disk cache.
constexpr std::uint32_t kRenderingVersion = 2;

// Every entry file starts with these bytes, so DecodeEntry rejects other files before hashing
// them.
constexpr char kMagic[8] = {'Q', 'M', 'B', 'T', 'H', 'U', 'M', '1'};
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kDefaultDiskLimit = 256 * kMiB;
// No thumbnail file is anywhere near this; a larger one is not ours.
constexpr qint64 kMaxEntryBytes = 64 * qint64{kMiB};
constexpr int kChecksumBytes = 20;  // SHA-1
constexpr const char* kTemporaryPrefix = "tmp-";

// Little-endian fields, so that a file means the same on every machine.
class TWriter {
public:
    // Each number is converted to little-endian before its bytes are appended; Bytes writes a
    // 32-bit length and then the bytes, so a reader can tell where they end.
    void U32(std::uint32_t v) { Raw(qToLittleEndian(v)); }
    void I64(std::int64_t v) { Raw(qToLittleEndian(v)); }
    void Bytes(const QByteArray& bytes) {
        U32(static_cast<std::uint32_t>(bytes.size()));
        out.append(bytes);
    }
    QByteArray out;

private:
    template <typename T>
    void Raw(T v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }
};

class TReader {
public:
    TReader(const char* data, qsizetype size) : data_(data), size_(size) {}
    // Fails without reading when fewer than 4 bytes are left; the comma expression converts the
    // value in place and yields true.
    bool U32(std::uint32_t& v) { return Raw(v) && (v = qFromLittleEndian(v), true); }
    bool I32(int& v) {
        std::uint32_t u = 0;
        // Values above 0x7FFFFFFF are refused rather than wrapped, so every field read this way is
        // non-negative: a stored -1, written as 0xFFFFFFFF, rejects the entry.
        if (!U32(u) || u > 0x7FFFFFFF)
            return false;
        v = static_cast<int>(u);
        return true;
    }
    bool Bytes(QByteArray& bytes) {
        std::uint32_t size = 0;
        // A length larger than what is left fails the read instead of reading past the data; the
        // comparison is in 64 bits, so a length near 2^32 cannot wrap.
        if (!U32(size) || size > static_cast<std::uint64_t>(size_ - at_))
            return false;
        bytes = QByteArray(data_ + at_, static_cast<qsizetype>(size));
        at_ += size;
        return true;
    }
    const char* Take(qsizetype count) {
        // Gives a pointer into the buffer and moves past it; a negative or too large count leaves
        // the position unchanged.
        if (count < 0 || count > size_ - at_)
            return nullptr;
        const char* taken = data_ + at_;
        at_ += count;
        return taken;
    }
    bool AtEnd() const { return at_ == size_; }

private:
    template <typename T>
    bool Raw(T& v) {
        const char* bytes = Take(sizeof v);
        return bytes && (std::memcpy(&v, bytes, sizeof v), true);
    }
    const char* data_;
    qsizetype size_;
    qsizetype at_ = 0;
};

// Everything a kept thumbnail must match, as bytes: the rendering's version
// and the decoder's, the file's identity and the shape.
QByteArray KeyOf(const TFileIdentity& file, const TThumbnailShape& shape) {
    // Any change to the file, even one that moves only its change time, gives a new key and
    // therefore a miss.
    TWriter key;
    key.U32(kRenderingVersion);
    // The decoder library's version is part of the key, so thumbnails rendered by another version
    // of it are not reused.
    key.U32(JPEG_LIB_VERSION);
#ifdef LIBJPEG_TURBO_VERSION_NUMBER
    key.U32(LIBJPEG_TURBO_VERSION_NUMBER);
#endif
    key.I64(static_cast<std::int64_t>(file.device));
    key.I64(static_cast<std::int64_t>(file.inode));
    key.I64(file.size);
    key.I64(file.modifiedSeconds);
    key.I64(file.modifiedNanoseconds);
    key.I64(file.changedSeconds);
    key.I64(file.changedNanoseconds);
    // The box, the scaled size and the area's place and size all count: the same file shown in a
    // box of another size is another thumbnail.
    for (int v : {shape.box.width(), shape.box.height(), shape.scaled.width(), shape.scaled.height(), shape.area.x(),
                  shape.area.y(), shape.area.width(), shape.area.height()})
        key.U32(static_cast<std::uint32_t>(v));
    // The device pixel ratio in thousandths: 1.25 gives 1250, so ratios that round to the same
    // thousandth share entries.
    key.I64(qRound64(shape.devicePixelRatio * 1000));
    // Only the 8-bit format is told apart; every other format keys as 24.
    key.U32(shape.format == TJPEGPixelFormat::jf8Bit ? 8 : 24);
    return key.out;
}

// The key's SHA-1 in lower-case hex: 40 characters, exactly the names IsEntryName accepts.
QByteArray FileNameOf(const QByteArray& key) {
    return QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex();
}

// Only names of this form are counted or removed by RemoveLeastRecentlyUsed, apart from temporary
// files, which are handled by their prefix.
bool IsEntryName(const char* name) {
    const std::size_t length = std::strlen(name);
    return length == 40 && std::all_of(name, name + length, [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The pixel bytes plus a fixed 256 for the entry's other fields; used only against the memory
// bound.
std::size_t MemoryOf(const TKeptThumbnail& thumbnail) {
    return static_cast<std::size_t>(thumbnail.pixels.sizeInBytes()) + 256;
}

// The entry file: magic, key, outcome, pixels as RGB rows, checksum of all before it.
QByteArray EncodeEntry(const QByteArray& key, const TKeptThumbnail& thumbnail) {
    const TJPEGOutcome& outcome = thumbnail.outcome;
    const QImage& pixels = thumbnail.pixels;
    TWriter entry;
    entry.out.append(kMagic, sizeof kMagic);
    entry.Bytes(key);
    entry.U32(static_cast<std::uint32_t>(outcome.width));
    entry.U32(static_cast<std::uint32_t>(outcome.height));
    entry.U32(static_cast<std::uint32_t>(outcome.bitsPerPixel));
    entry.U32(outcome.failed ? 1 : 0);
    entry.Bytes(outcome.error.toUtf8());
    entry.U32(static_cast<std::uint32_t>(pixels.width()));
    entry.U32(static_cast<std::uint32_t>(pixels.height()));
    // Reserves 3 bytes a pixel and the checksum, so the appends below do not reallocate: a 160 by
    // 120 thumbnail adds 57,600 pixel bytes.
    entry.out.reserve(entry.out.size() + pixels.width() * pixels.height() * 3 + kChecksumBytes);
    for (int y = 0; y < pixels.height(); ++y) {
        // Each row is read as 32-bit QRgb values, as JPEGRenderPart gives them; only red, green
        // and blue are written, 3 bytes a pixel, with no row padding.
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const char rgb[3] = {char(qRed(row[x])), char(qGreen(row[x])), char(qBlue(row[x]))};
            entry.out.append(rgb, 3);
        }
    }
    // The checksum covers everything before it and is appended last, so DecodeEntry can verify the
    // whole file before parsing any field.
    entry.out.append(QCryptographicHash::hash(entry.out, QCryptographicHash::Sha1));
    return entry.out;
}

// The thumbnail an entry file holds, when it is whole, ours and for this key and shape.
std::optional<TKeptThumbnail> DecodeEntry(const QByteArray& bytes, const QByteArray& key,
                                          const TThumbnailShape& shape) {
    // A file shorter than the checksum gives a negative body and fails the first test below.
    const qsizetype body = bytes.size() - kChecksumBytes;
    // A cut-off or altered file fails the checksum here, before any field is parsed.
    if (body < qsizetype(sizeof kMagic) || std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0 ||
        QCryptographicHash::hash(QByteArrayView(bytes.constData(), body), QCryptographicHash::Sha1) !=
            QByteArrayView(bytes.constData() + body, kChecksumBytes))
        return std::nullopt;
    TReader in(bytes.constData() + sizeof kMagic, body - qsizetype(sizeof kMagic));
    QByteArray storedKey, error;
    TKeptThumbnail kept;
    TJPEGOutcome& outcome = kept.outcome;
    int failed = 0, width = 0, height = 0;
    // The stored key must equal the full key, not just its hash; fields are read in the order
    // EncodeEntry wrote them, and any short or out-of-range read rejects the entry.
    if (!in.Bytes(storedKey) || storedKey != key || !in.I32(outcome.width) || !in.I32(outcome.height) ||
        !in.I32(outcome.bitsPerPixel) || !in.I32(failed) || !in.Bytes(error) || !in.I32(width) || !in.I32(height))
        return std::nullopt;
    // Pixels are either none or exactly the shape's area.
    const bool none = width == 0 && height == 0;
    if (!none && QSize(width, height) != shape.area.size())
        return std::nullopt;
    // qsizetype{width} widens before multiplying, so a large width times height cannot overflow
    // int; the rows must then end exactly at the checksum.
    const char* rgb = in.Take(qsizetype{width} * height * 3);
    if (!rgb || !in.AtEnd())
        return std::nullopt;
    // An entry holds a finished outcome, so it is marked known; the format comes from the shape,
    // which the key already ties to it.
    outcome.known = true;
    outcome.format = shape.format;
    outcome.failed = failed != 0;
    outcome.error = QString::fromUtf8(error);
    if (!none) {
        // A refused allocation gives a null image, and the entry is then treated as missing rather
        // than returned without pixels.
        kept.pixels = QImage(width, height, QImage::Format_RGB32);
        if (kept.pixels.isNull())
            return std::nullopt;
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(kept.pixels.scanLine(y));
            for (int x = 0; x < width; ++x, rgb += 3)
                row[x] = qRgb(uchar(rgb[0]), uchar(rgb[1]), uchar(rgb[2]));
        }
    }
    return kept;
}

// Reads a whole regular file of at most kMaxEntryBytes; marks it used just now.
std::optional<QByteArray> ReadEntryFile(const QByteArray& path) {
    // O_NOFOLLOW refuses a symbolic link under an entry's name, and O_NONBLOCK keeps a special
    // file from blocking the open; fstat then requires a regular file within the size limit.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> result;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxEntryBytes) {
        QByteArray bytes(static_cast<qsizetype>(info.st_size), Qt::Uninitialized);
        qsizetype done = 0;
        while (done < bytes.size()) {
            // Loops over short reads and retries on EINTR; a read of 0 before the expected size
            // means the file shrank, and the entry counts as missing.
            const ssize_t n = ::read(fd, bytes.data() + done, static_cast<std::size_t>(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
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

// Same loop for writes: retries EINTR, and an error or a write of 0 bytes fails the whole entry.
bool WriteAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// A folder made private to the user, or one that exists already.
bool MakeFolderOnce(const QByteArray& path) {
    // Mode 0700 so only the user can read the thumbnails; an existing path counts only when it is
    // a folder, and errno is tested before stat can change it.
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
    // Clears group and other bits and keeps the user's own as they are: 0755 becomes 0700, while
    // 0500 needs no change and stays 0500.
    return (info.st_mode & 077) == 0 || ::chmod(path.constData(), info.st_mode & 0700) == 0;
}

QByteArray EnvironmentPath(const char* name) {
    // Only an absolute path is taken; a relative or empty value counts as unset.
    const QByteArray value = qgetenv(name);
    return value.startsWith('/') ? value : QByteArray();
}

}  // namespace

TThumbnailCache& TThumbnailCache::Instance() {
    // The folder and the disk bound are read from the environment once, at first use.
    static TThumbnailCache cache(DefaultFolder(), DefaultDiskLimit());
    return cache;
}

TThumbnailCache::TThumbnailCache(QByteArray folder, std::uint64_t diskLimit, std::size_t memoryLimit)
    : memoryLimit_(memoryLimit), folder_(std::move(folder)), diskLimit_(diskLimit) {}

QByteArray TThumbnailCache::DefaultFolder() {
    // An environment variable set to off gives an empty folder, which every disk step treats as no
    // disk tier.
    if (qgetenv("QUIMBLY_THUMBNAIL_CACHE") == "off")
        return {};
    // The XDG cache folder, or .cache under HOME; with neither set to an absolute path, the disk
    // tier is off.
    QByteArray base = EnvironmentPath("XDG_CACHE_HOME");
    if (base.isEmpty()) {
        base = EnvironmentPath("HOME");
        if (base.isEmpty())
            return {};
        base += "/.cache";
    }
    return base + "/quimbly/thumbnails";
}

std::uint64_t TThumbnailCache::DefaultDiskLimit() {
    // Disk bound in whole mebibytes from the environment, ignored when it is not a plain number or
    // is 2^30 or more; 0 stops all writes, since every entry is larger.
    if (const char* text = std::getenv("QUIMBLY_THUMBNAIL_CACHE_MIB")) {
        char* end = nullptr;
        const unsigned long long mib = std::strtoull(text, &end, 10);
        if (end != text && *end == '\0' && mib < (std::uint64_t{1} << 30))
            return mib * kMiB;
    }
    return kDefaultDiskLimit;
}

std::optional<TKeptThumbnail> TThumbnailCache::FindInMemory(const TFileIdentity& file,
                                                            const TThumbnailShape& shape) {
    // The key is built outside the lock; a hit moves the entry to the front and returns the kept
    // thumbnail by value.
    const QByteArray key = KeyOf(file, shape);
    std::lock_guard lock(memoryMutex_);
    const auto found = index_.constFind(key);
    if (found == index_.cend())
        return std::nullopt;
    entries_.splice(entries_.begin(), entries_, found.value());
    return found.value()->thumbnail;
}

std::optional<TKeptThumbnail> TThumbnailCache::Find(const TFileIdentity& file, const TThumbnailShape& shape) {
    // A disk hit is put in memory too, so the next Find for it reads no file.
    if (std::optional<TKeptThumbnail> kept = FindInMemory(file, shape))
        return kept;
    const QByteArray key = KeyOf(file, shape);
    std::optional<TKeptThumbnail> kept = ReadFromDisk(key, shape);
    if (kept)
        KeepInMemory(key, *kept);
    return kept;
}

void TThumbnailCache::Put(const TFileIdentity& file, const TThumbnailShape& shape, const TKeptThumbnail& thumbnail) {
    const QByteArray key = KeyOf(file, shape);
    // Memory first, so other threads find the thumbnail while its file is still being written.
    KeepInMemory(key, thumbnail);
    WriteToDisk(key, thumbnail);
}

void TThumbnailCache::KeepInMemory(const QByteArray& key, const TKeptThumbnail& thumbnail) {
    const std::size_t bytes = MemoryOf(thumbnail);
    std::lock_guard lock(memoryMutex_);
    // An entry for the same key is replaced; one larger than the whole memory bound is then not
    // kept at all.
    if (const auto found = index_.constFind(key); found != index_.cend()) {
        memoryBytes_ -= found.value()->bytes;
        entries_.erase(found.value());
        index_.remove(key);
    }
    if (bytes > memoryLimit_)
        return;
    entries_.push_front({key, thumbnail, bytes});
    index_.insert(key, entries_.begin());
    memoryBytes_ += bytes;
    // The new entry is at the front and within the bound, so evicting from the back stops before
    // reaching it.
    while (memoryBytes_ > memoryLimit_) {
        memoryBytes_ -= entries_.back().bytes;
        index_.remove(entries_.back().key);
        entries_.pop_back();
    }
}

// Empties only the memory tier; files on disk stay.
void TThumbnailCache::ForgetMemory() {
    std::lock_guard lock(memoryMutex_);
    index_.clear();
    entries_.clear();
    memoryBytes_ = 0;
}

std::size_t TThumbnailCache::MemoryBytes() const {
    std::lock_guard lock(memoryMutex_);
    return memoryBytes_;
}

QByteArray TThumbnailCache::Folder() const {
    // Another thread may clear folder_ when turning the disk off, so it is read under diskMutex_
    // and returned as a copy.
    std::lock_guard lock(diskMutex_);
    return folder_;
}

std::optional<TKeptThumbnail> TThumbnailCache::ReadFromDisk(const QByteArray& key, const TThumbnailShape& shape) {
    // An empty folder means no disk tier, and every read misses.
    const QByteArray folder = Folder();
    if (folder.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> bytes = ReadEntryFile(folder + '/' + FileNameOf(key));
    return bytes ? DecodeEntry(*bytes, key, shape) : std::nullopt;
}

void TThumbnailCache::WriteToDisk(const QByteArray& key, const TKeptThumbnail& thumbnail) {
    QByteArray folder;
    {
        std::lock_guard lock(diskMutex_);
        // The folder is made on the first write only, under diskMutex_; encoding and writing then
        // run after the lock is released, so other threads are not held up by them.
        if (folder_.isEmpty() || !MakeFolder())
            return;
        folder = folder_;
    }
    const QByteArray entry = EncodeEntry(key, thumbnail);
    // An entry larger than the whole disk bound is not written.
    if (static_cast<std::uint64_t>(entry.size()) > diskLimit_)
        return;
    // Written to a unique temporary name and then renamed over the entry's name, so a reader finds
    // either the previous file or the whole new one.
    QByteArray temporary = folder + '/' + kTemporaryPrefix + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // 0600
    if (fd < 0)
        return TurnOffDisk();
    const bool written = WriteAll(fd, entry);
    // close is checked too, since a write error can first show there.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.constData(), (folder + '/' + FileNameOf(key)).constData()) != 0) {
        ::unlink(temporary.constData());
        return TurnOffDisk();
    }
    CountWritten(static_cast<std::uint64_t>(entry.size()));
}

// Called with diskMutex_ held: the cache folder and the folders above it, made once.
bool TThumbnailCache::MakeFolder() {
    // Succeeds once and is then skipped through folderMade_; on failure folder_ is cleared, which
    // turns the disk tier off.
    if (folderMade_)
        return true;
    // Makes each folder on the path in turn, for "/a/b/c" first "/a" then "/a/b", ignoring their
    // results; only the last folder is checked below.
    for (qsizetype slash = folder_.indexOf('/', 1); slash != -1; slash = folder_.indexOf('/', slash + 1))
        MakeFolderOnce(folder_.left(slash));
    // Both the program's own folder and the thumbnail folder are made private, and the thumbnail
    // folder must be writable and searchable.
    const QByteArray own = folder_.left(folder_.lastIndexOf('/'));  // quimbly/
    if (!MakeFolderOnce(folder_) || !KeepPrivate(own) || !KeepPrivate(folder_) ||
        ::access(folder_.constData(), W_OK | X_OK) != 0) {
        folder_.clear();
        return false;
    }
    folderMade_ = true;
    return true;
}

// Only writes check the folder before using it, so clearing it here stops later writes and makes
// later reads miss.
void TThumbnailCache::TurnOffDisk() {
    std::lock_guard lock(diskMutex_);
    folder_.clear();
}

void TThumbnailCache::CountWritten(std::uint64_t bytes) {
    std::lock_guard lock(diskMutex_);
    // The first write of a run has no count yet, so it counts the folder, trimming it when over
    // the bound; later writes add their size and recount only once over.
    if (!diskBytes_) {
        RemoveLeastRecentlyUsed();  // counts what is there
        return;
    }
    *diskBytes_ += bytes;
    if (*diskBytes_ > diskLimit_)
        RemoveLeastRecentlyUsed();
}

// Called with diskMutex_ held: counts the files (a thumbnail replaced or
// written by another run is counted once) and removes the least recently used
// until the rest takes at most nine tenths of the bound, so that the next few
// writes need no new count. Temporary files a crashed run left are removed.
void TThumbnailCache::RemoveLeastRecentlyUsed() {
    // A cleared folder means the disk tier is off, and nothing is counted.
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
    // A temporary file is removed only when its modification time is more than an hour old, so one
    // another run is writing now is left alone.
    const time_t now = ::time(nullptr);
    while (const dirent* item = ::readdir(dir)) {
        const QByteArray path = folder_ + '/' + item->d_name;
        struct stat info {};
        // lstat rather than stat, so a symbolic link in the folder is neither followed nor
        // counted.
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
    if (total > diskLimit_) {
        // Oldest modification time first; ReadEntryFile refreshes that time on each read, so this
        // order starts with the least recently used.
        std::sort(files.begin(), files.end(), [](const File& a, const File& b) {
            return a.used.tv_sec != b.used.tv_sec ? a.used.tv_sec < b.used.tv_sec : a.used.tv_nsec < b.used.tv_nsec;
        });
        // Trims to nine tenths of the bound: with the default 256 MiB, down to about 230 MiB, so
        // that the next several writes stay under the bound without a recount.
        const std::uint64_t target = diskLimit_ / 10 * 9;
        for (const File& file : files) {
            if (total <= target)
                break;
            // A file that cannot be removed stays counted, so the total can remain above the
            // target.
            if (::unlink(file.path.constData()) == 0)
                total -= file.bytes;
        }
    }
    diskBytes_ = total;
}

QImage JPEGRenderThumbnail(const TJPEGDataPtr& data, const TThumbnailShape& shape, const TCancelled& cancelled,
                           bool& finished) {
    // Bytes that came from no file have no identity to key by, so they are rendered every time and
    // never kept.
    const std::optional<TFileIdentity>& file = data->source.Identity();
    if (!file)
        return JPEGRenderPart(data, shape.format, shape.scaled, shape.area, cancelled, finished);
    TThumbnailCache& cache = TThumbnailCache::Instance();
    if (const std::optional<TKeptThumbnail> kept = cache.Find(*file, shape)) {
        // A hit sets the picture's outcome as a rendering would, so its size and any failure are
        // known without decoding.
        data->SetOutcome(kept->outcome);
        finished = true;
        return kept->pixels;
    }
    QImage part = JPEGRenderPart(data, shape.format, shape.scaled, shape.area, cancelled, finished);
    // A cancelled rendering, or one whose outcome is still unknown, is not kept.
    const TJPEGOutcome outcome = data->Outcome(shape.format);
    // What a file changed since its loading gave belongs to no identity it has.
    if (finished && outcome.known && data->source.Unchanged())
        cache.Put(*file, shape, {part, outcome});
    return part;
}

std::optional<QImage> KeptThumbnail(const TJPEGData& data, const TThumbnailShape& shape) {
    const std::optional<TFileIdentity>& file = data.source.Identity();
    if (!file)
        return std::nullopt;
    // Looks only in memory and reads no file; a hit sets the picture's outcome, as in
    // JPEGRenderThumbnail.
    const std::optional<TKeptThumbnail> kept = TThumbnailCache::Instance().FindInMemory(*file, shape);
    if (!kept)
        return std::nullopt;
    data.SetOutcome(kept->outcome);
    return kept->pixels;
}
