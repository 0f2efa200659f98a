#include "picture/jpeg_source.h"

#include <QFileDevice>
#include <QIODevice>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/system_call.h"
#include "errors/exceptions.h"

namespace {

// Large pieces keep the calls few; small enough to stay in the cache.
constexpr std::size_t kFilePiece = 64 * 1024;

// Whether the file open at fd still has the size and modification time it
// was loaded with: one written to since may hold a mix of two contents.
bool SameContents(int fd, const TFileIdentity& loaded) {
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return false;
    const TFileIdentity now = FileIdentity(info);
    return now.size == loaded.size && now.modifiedSeconds == loaded.modifiedSeconds &&
           now.modifiedNanoseconds == loaded.modifiedNanoseconds;
}

// The file, opened for one decoding: the one loaded (same device and inode)
// or none. A file that shrank ends early, as a cut-off file does; one that
// grew is read no further than it was; a read that fails fails the decoding.
class TFileInput : public TJPEGInput {
public:
    TFileInput(const QByteArray& path, const TFileIdentity& loaded, std::int64_t size)
        : loaded_(loaded), size_(static_cast<std::uint64_t>(size)) {
        fd_ = RetryOnInterrupt([&] { return ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
        struct stat info {};
        if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) ||
                         static_cast<std::uint64_t>(info.st_dev) != loaded.device ||
                         static_cast<std::uint64_t>(info.st_ino) != loaded.inode)) {
            ::close(fd_);
            fd_ = -1;
        }
        if (fd_ >= 0)
            buffer_.resize(kFilePiece);
    }
    ~TFileInput() override {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TFileInput(const TFileInput&) = delete;
    TFileInput& operator=(const TFileInput&) = delete;

    TJPEGPiece ReadAt(std::uint64_t offset) override {
        if (fd_ < 0)
            return {nullptr, 0, true};
        if (offset >= size_)
            return {};
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kFilePiece, size_ - offset));
        const ssize_t got =
            RetryOnInterrupt([&] { return ::pread(fd_, buffer_.data(), wanted, static_cast<off_t>(offset)); });
        if (got < 0)
            return {nullptr, 0, true};
        return got > 0 ? TJPEGPiece{buffer_.data(), static_cast<std::size_t>(got)} : TJPEGPiece{};
    }
    bool Intact() const override { return SameContents(fd_, loaded_); }

private:
    int fd_ = -1;
    TFileIdentity loaded_;
    std::uint64_t size_;
    std::vector<std::uint8_t> buffer_;
};

// The path of the file open at fd, by its bytes; empty when the file has no
// name any more.
QByteArray PathOf(int fd) {
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    QByteArray path(4096, Qt::Uninitialized);
    const ssize_t length = ::readlink(link.constData(), path.data(), static_cast<std::size_t>(path.size()));
    if (length <= 0 || length >= path.size() || path.at(0) != '/')
        return {};
    path.truncate(length);
    return path;
}

QByteArray ReadRest(QIODevice& stream, qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    if (size > 0 && stream.read(bytes.data(), size) != size)
        throw EReadError(QStringLiteral("ストリームからの読み込みエラー"));
    return bytes;
}

}  // namespace

void TJPEGSource::Open(QIODevice& stream) {
    const qint64 size = stream.size() - stream.pos();
    // No picture we can show comes from a file this large.
    if (size > static_cast<qint64>(kMaxBitmapBytes))
        RaiseJPEGImageTooBig();
    size_ = size;
    const auto* file = qobject_cast<const QFileDevice*>(&stream);
    struct stat info {};
    if (file && stream.pos() == 0 && file->handle() >= 0 && ::fstat(file->handle(), &info) == 0 &&
        S_ISREG(info.st_mode) && info.st_size == size) {
        path_ = PathOf(file->handle());
        if (!path_.isEmpty()) {
            identity_ = FileIdentity(info);
            return;
        }
    }
    bytes_ = ReadRest(stream, size);
}

std::unique_ptr<TJPEGInput> TJPEGSource::NewInput() const {
    if (identity_)
        return std::make_unique<TFileInput>(path_, *identity_, size_);
    return std::make_unique<TJPEGMemoryInput>(reinterpret_cast<const std::uint8_t*>(bytes_.constData()),
                                              static_cast<std::size_t>(bytes_.size()));
}
