#include "tools/render_output.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/system_call.h"

#include "base/file_names.h"
#include "tools/render_modes.h"

namespace {

// The path itself is a regular file and its folder a folder, neither reached
// through a link.
bool PlainEntry(const QByteArray& path) {
    struct stat entry {};
    struct stat folder {};
    const QByteArray parent = path.left(std::max<qsizetype>(1, path.lastIndexOf('/')));
    return ::lstat(path.constData(), &entry) == 0 && S_ISREG(entry.st_mode) &&
           ::lstat(parent.constData(), &folder) == 0 && S_ISDIR(folder.st_mode);
}

// A path that names something other than a regular file in a folder of its
// own: a FIFO, a device, a socket, or a file reached through the kernel's
// views (/dev/stdout, /dev/fd/N, /proc/self/fd/N, links into /proc), beside
// which no temporary file can be made. A file in a real folder under /dev
// (the tmpfs in /dev/shm) is a file like any other.
bool WrittenInPlace(const QByteArray& path) {
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return false;
    return !S_ISREG(st.st_mode) || path.startsWith("/proc/") || (path.startsWith("/dev/") && !PlainEntry(path));
}

// A symbolic link keeps pointing at the picture: the file it names is replaced.
QByteArray ReplacedPath(const QString& fileName) {
    const QFileInfo info(fileName);
    const QString target = info.isSymLink() ? info.symLinkTarget() : fileName;
    return EncodeFileName(target.isEmpty() ? fileName : target);
}

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// An existing file keeps its permissions; a new one gets the usual 0666 less umask.
mode_t ReplacementMode(const QByteArray& path) {
    struct stat st {};
    if (::stat(path.constData(), &st) == 0)
        return st.st_mode & 07777;
    return 0666 & ~CurrentUmask();
}

constexpr qsizetype kBlockBytes = qsizetype{4} << 20;
// Rows being decoded are written out from the processor's cache: a block much
// larger than it costs page faults and a trip through memory for every byte.
constexpr std::size_t kStreamBlockBytes = std::size_t{1} << 20;

}  // namespace

bool TRenderOutput::ReplacesFile(const QString& fileName) {
    return !IsStandardOutput(fileName) && !WrittenInPlace(EncodeFileName(fileName));
}

TRenderOutput::TRenderOutput(QString fileName) : fileName_(std::move(fileName)) {}

TRenderOutput::~TRenderOutput() {
    if (ownsFd_ && fd_ >= 0)
        ::close(fd_);
    DropReplacement();
}

bool TRenderOutput::Open() {
    if (IsStandardOutput(fileName_)) {
        fd_ = STDOUT_FILENO;
        return true;
    }
    const QByteArray path = EncodeFileName(fileName_);
    if (WrittenInPlace(path)) {
        // No O_CREAT: what is there is written, never replaced. A file behind
        // /dev/stdout is truncated as a shell's ">" would.
        struct stat st {};
        const int truncate = ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) ? O_TRUNC : 0;
        fd_ = ::open(path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | truncate);
        ownsFd_ = fd_ >= 0;
        return fd_ >= 0;
    }
    return OpenReplacement(ReplacedPath(fileName_));
}

bool TRenderOutput::OpenReplacement(const QByteArray& path) {
    QByteArray pattern = path + ".XXXXXX";
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0)
        return false;
    ownsFd_ = true;
    finalPath_ = path;
    temporaryPath_ = pattern;
    failed_ = ::fchmod(fd_, ReplacementMode(path)) != 0;
    return !failed_;
}

void TRenderOutput::DropReplacement() {
    if (!temporaryPath_.isEmpty())
        ::unlink(temporaryPath_.constData());
    temporaryPath_.clear();
}

void TRenderOutput::Write(const char* data, qint64 size) {
    if (failed_)
        return;
    if (size > 0 && !WriteAll(fd_, data, static_cast<std::size_t>(size)))
        failed_ = true;
}

bool TRenderOutput::Commit() {
    if (ownsFd_) {
        failed_ = ::close(fd_) != 0 || failed_;
        fd_ = -1;
    }
    // No sync to disk before the rename, as djpeg writes without one: readers
    // still see the old picture or the whole new one, never a part, and only a
    // crash of the whole system could lose the new one.
    if (!temporaryPath_.isEmpty() && !failed_) {
        failed_ = ::rename(temporaryPath_.constData(), finalPath_.constData()) != 0;
        if (!failed_)
            temporaryPath_.clear();
    }
    DropReplacement();
    return !failed_;
}

namespace {

// Rows without padding go out in one piece; padded rows are gathered into
// large blocks, so that a picture takes few system calls.
void WriteRows(TRenderOutput& out, const QImage& rgb) {
    const qsizetype rowBytes = qsizetype{rgb.width()} * 3;
    if (rgb.bytesPerLine() == rowBytes) {
        out.Write(reinterpret_cast<const char*>(rgb.constBits()), rowBytes * rgb.height());
        return;
    }
    const int rowsPerBlock = static_cast<int>(std::max<qsizetype>(1, kBlockBytes / std::max<qsizetype>(1, rowBytes)));
    std::vector<char> block(static_cast<size_t>(rowBytes) * static_cast<size_t>(std::min(rowsPerBlock, rgb.height())));
    for (int top = 0; top < rgb.height(); top += rowsPerBlock) {
        const int rows = std::min(rowsPerBlock, rgb.height() - top);
        for (int y = 0; y < rows; ++y)
            std::copy_n(reinterpret_cast<const char*>(rgb.constScanLine(top + y)), rowBytes, block.data() + y * rowBytes);
        out.Write(block.data(), rowBytes * rows);
    }
}

}  // namespace

bool WritePpm(const QImage& image, const QString& fileName) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    TRenderOutput out(fileName);
    if (!out.Open())
        return false;
    WritePpmHeader(out, rgb.width(), rgb.height());
    WriteRows(out, rgb);
    return out.Commit();
}

void WritePpmHeader(TRenderOutput& out, int width, int height) {
    const QByteArray header = QStringLiteral("P6\n%1 %2\n255\n").arg(width).arg(height).toLatin1();
    out.Write(header.constData(), header.size());
}

void TPpmRowWriter::Begin(int width, int height, int bitsPerPixel) {
    begun_ = true;
    width_ = width;
    height_ = height;
    bits_ = bitsPerPixel;
    if (!out_.Open()) {
        failed_ = true;
        return;
    }
    WritePpmHeader(out_, width, height);
    rowBytes_ = std::size_t(width) * 3;
    const std::size_t rowsPerBlock = std::max<std::size_t>(1, kStreamBlockBytes / std::max<std::size_t>(1, rowBytes_));
    capacity_ = rowBytes_ * std::min(rowsPerBlock, std::size_t(std::max(height, 1)));
    // Room past the last row for a decoder that writes a row's padding too;
    // left uninitialised, as every byte written out is a decoded one.
    block_ = std::make_unique_for_overwrite<char[]>(capacity_ + 4);
}

void TPpmRowWriter::MakeRoom() {
    if (used_ + rowBytes_ > capacity_) {
        out_.Write(block_.get(), qint64(used_));
        used_ = 0;
    }
}

std::uint8_t* TPpmRowWriter::NextRow() {
    if (failed_ || !block_)
        return nullptr;
    MakeRoom();
    return reinterpret_cast<std::uint8_t*>(block_.get() + used_);
}

void TPpmRowWriter::Row(const std::uint8_t* rgb) {
    if (failed_ || !block_)
        return;
    MakeRoom();
    char* place = block_.get() + used_;
    if (reinterpret_cast<const char*>(rgb) != place)
        std::copy_n(reinterpret_cast<const char*>(rgb), rowBytes_, place);
    used_ += rowBytes_;
}

bool TPpmRowWriter::Commit() {
    if (failed_)
        return false;
    if (block_)
        out_.Write(block_.get(), qint64(used_));
    used_ = 0;
    return out_.Commit();
}
