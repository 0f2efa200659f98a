#include "picture/jpeg_source.h"

#include <QFileDevice>
#include <QIODevice>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/system_call.h"
#include "errors/exceptions.h"

namespace {

// Large pieces keep the calls few; small enough to stay in the cache.
constexpr std::size_t kFilePiece = 64 * 1024;

// pread keeps no position, so any number of decodings read the one descriptor
// at once. A file that shrank ends early, as a cut-off file does; one that
// grew is read no further than it was.
class TFileInput : public TJPEGInput {
public:
    TFileInput(int fd, std::int64_t size) : fd_(fd), size_(static_cast<std::uint64_t>(size)), buffer_(kFilePiece) {}
    TJPEGPiece ReadAt(std::uint64_t offset) override {
        if (offset >= size_)
            return {};
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kFilePiece, size_ - offset));
        const ssize_t got =
            RetryOnInterrupt([&] { return ::pread(fd_, buffer_.data(), wanted, static_cast<off_t>(offset)); });
        if (got < 0)
            return {nullptr, 0, true};
        return got > 0 ? TJPEGPiece{buffer_.data(), static_cast<std::size_t>(got)} : TJPEGPiece{};
    }

private:
    int fd_;
    std::uint64_t size_;
    std::vector<std::uint8_t> buffer_;
};

// As far as the hard limit allows, up to plenty for every picture the
// windows can hold; a limit in the millions would only make whatever walks
// all descriptors (a child process closing them) slow.
void RaiseOpenFileLimit() {
    constexpr rlim_t kEnough = 65536;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= kEnough)
        return;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? kEnough : std::min(limit.rlim_max, kEnough);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

QByteArray ReadRest(QIODevice& stream, qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    if (size > 0 && stream.read(bytes.data(), size) != size)
        throw EReadError(QStringLiteral("ストリームからの読み込みエラー"));
    return bytes;
}

}  // namespace

TJPEGSource::~TJPEGSource() {
    if (fd_ >= 0)
        ::close(fd_);
}

void TJPEGSource::Open(QIODevice& stream) {
    const qint64 size = stream.size() - stream.pos();
    // No picture we can show comes from a file this large.
    if (size > static_cast<qint64>(kMaxBitmapBytes))
        RaiseJPEGImageTooBig();
    size_ = size;
    static std::once_flag raised;
    std::call_once(raised, RaiseOpenFileLimit);
    const auto* file = qobject_cast<const QFileDevice*>(&stream);
    struct stat info {};
    if (file && stream.pos() == 0 && file->handle() >= 0 && ::fstat(file->handle(), &info) == 0 &&
        S_ISREG(info.st_mode) && info.st_size == size) {
        identity_ = FileIdentity(info);
        fd_ = ::fcntl(file->handle(), F_DUPFD_CLOEXEC, 0);
        if (fd_ >= 0)
            return;
        // Out of descriptors: the picture costs its bytes instead.
    }
    bytes_ = ReadRest(stream, size);
}

// Writing moves the modification time; the change time also moves when the
// file is renamed, deleted or linked, which leaves its bytes as they were.
bool TJPEGSource::Unchanged() const {
    if (fd_ < 0)
        return true;
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !identity_)
        return false;
    const TFileIdentity now = FileIdentity(info);
    return now.size == identity_->size && now.modifiedSeconds == identity_->modifiedSeconds &&
           now.modifiedNanoseconds == identity_->modifiedNanoseconds;
}

std::unique_ptr<TJPEGInput> TJPEGSource::NewInput() const {
    if (fd_ >= 0)
        return std::make_unique<TFileInput>(fd_, size_);
    return std::make_unique<TJPEGMemoryInput>(reinterpret_cast<const std::uint8_t*>(bytes_.constData()),
                                              static_cast<std::size_t>(bytes_.size()));
}

