/*
 * Loads a picture from a file by letting the format registered for the file's extension create an
 * empty graphic, reading the opened file into it, and only then installing it. Both LoadFromFile
 * and Assign replace the graphic through SetGraphic, which calls OnChange after each replacement,
 * including a replacement by none.
 */
#include "picture/picture.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "errors/exceptions.h"
#include "picture/file_formats.h"
#include "base/file_names.h"

namespace {

// An unknown extension raises EInvalidGraphic here, before any file is opened or read.
std::unique_ptr<TGraphic> NewImageFor(const QString& fileName) {
    const QString extension = FileExtension(fileName);
    const TFileFormat* format = TFileFormatsList::Instance().Find(extension);
    if (!format)
        throw EInvalidGraphic(QStringLiteral("拡張子 .%1 の画像形式は処理できません").arg(extension));
    return format->create();
}

[[noreturn]] void RaiseCannotOpen(const QString& fileName) {
    throw EFOpenError(QStringLiteral("ファイル %1 は開けません").arg(fileName));
}

// Opens an existing regular file for reading. Anything else (a folder, a pipe,
// a device) is refused without blocking on it or reading it without end.
void OpenForReading(const QString& fileName, QFile& file) {
    // O_NONBLOCK keeps the open from waiting on a pipe or device with no other end; the fstat test
    // below then refuses anything that is not a regular file.
    const int fd = ::open(EncodeFileName(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        RaiseCannotOpen(fileName);
    struct stat info {};
    // When any step here fails, the descriptor is closed by hand, because the QFile does not hold
    // it.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        RaiseCannotOpen(fileName);
    }
}

}  // namespace

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

// A picture with no graphic reports 0 by 0.
int TPicture::Width() const {
    return graphic_ ? graphic_->Width() : 0;
}

int TPicture::Height() const {
    return graphic_ ? graphic_->Height() : 0;
}

void TPicture::LoadFromFile(const QString& fileName) {
    std::unique_ptr<TGraphic> graphic = NewImageFor(fileName);
    {
        QFile file;
        OpenForReading(fileName, file);
        // A load that raises leaves the previous graphic in place, since the new one is installed
        // only after LoadFromStream returns.
        graphic->LoadFromStream(file);
    }  // closed before the picture changes, whatever happened
    SetGraphic(std::move(graphic));
}

// Takes a Clone of the source's graphic; a null source, or one with no graphic, clears this
// picture.
void TPicture::Assign(const TPicture* source) {
    SetGraphic(source && source->graphic_ ? source->graphic_->Clone() : nullptr);
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) {
    graphic_ = std::move(graphic);
    // Runs after graphic_ is replaced, so a handler already sees the new size.
    if (OnChange)
        OnChange();
}
