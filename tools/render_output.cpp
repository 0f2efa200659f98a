#include "tools/render_output.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/render_modes.h"

namespace {

// A path that names something other than a regular file in a folder of its
// own: a FIFO, a device, a socket, or a file reached through the kernel's
// views (/dev/stdout, /dev/fd/N, /proc/self/fd/N), beside which no temporary
// file can be made.
bool WrittenInPlace(const QByteArray& path) {
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return false;
    return !S_ISREG(st.st_mode) || path.startsWith("/dev/") || path.startsWith("/proc/");
}

}  // namespace

TRenderOutput::TRenderOutput(QString fileName) : fileName_(std::move(fileName)) {}

TRenderOutput::~TRenderOutput() {
    if (ownsFd_ && fd_ >= 0)
        ::close(fd_);
}

bool TRenderOutput::Open() {
    if (IsStandardOutput(fileName_)) {
        fd_ = STDOUT_FILENO;
        return true;
    }
    const QByteArray path = QFile::encodeName(fileName_);
    if (WrittenInPlace(path)) {
        // No O_CREAT: what is there is written, never replaced. A file behind
        // /dev/stdout is truncated as a shell's ">" would.
        struct stat st {};
        const int truncate = ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) ? O_TRUNC : 0;
        fd_ = ::open(path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | truncate);
        ownsFd_ = fd_ >= 0;
        return fd_ >= 0;
    }
    file_ = std::make_unique<QSaveFile>(fileName_);
    return file_->open(QIODevice::WriteOnly);
}

void TRenderOutput::Write(const char* data, qint64 size) {
    if (failed_)
        return;
    if (file_) {
        failed_ = file_->write(data, size) != size;
        return;
    }
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            failed_ = true;
            return;
        }
        data += written;
        size -= written;
    }
}

bool TRenderOutput::Commit() {
    if (file_) {
        if (failed_) {
            file_->cancelWriting();
            file_->commit();
            return false;
        }
        return file_->commit();
    }
    if (ownsFd_) {
        failed_ = ::close(fd_) != 0 || failed_;
        fd_ = -1;
    }
    return !failed_;
}

bool WritePpm(const QImage& image, const QString& fileName) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    TRenderOutput out(fileName);
    if (!out.Open())
        return false;
    const QByteArray header = QStringLiteral("P6\n%1 %2\n255\n").arg(rgb.width()).arg(rgb.height()).toLatin1();
    out.Write(header.constData(), header.size());
    for (int y = 0; y < rgb.height(); ++y)
        out.Write(reinterpret_cast<const char*>(rgb.constScanLine(y)), qsizetype{rgb.width()} * 3);
    return out.Commit();
}
