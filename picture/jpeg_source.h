#pragma once
// Where a loaded JPEG picture's bytes are read from at each decoding: its file,
// opened again by its path for each decoding and closed after, so that memory
// follows what is decoded, not the size of the folder, and no descriptor holds
// the file (a memory card unmounts while its photos are shown). The file must
// still be the one loaded (device, inode, size, modification time): one
// deleted, replaced or written to since fails like a broken file, never
// showing a mix of two contents. Bytes that came from no regular file are kept
// as they are.

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <optional>

#include "picture/file_identity.h"
#include "picture/jpeg_decoder.h"

class QIODevice;

class TJPEGSource {
public:
    TJPEGSource() = default;
    TJPEGSource(const TJPEGSource&) = delete;
    TJPEGSource& operator=(const TJPEGSource&) = delete;

    // Takes what is needed to read the stream's bytes again: its file's path
    // and identity when it reads a regular file from its start, else its
    // bytes. Raises EReadError when they cannot be read, and the error for a
    // picture too big when the file is larger than any picture we show.
    void Open(QIODevice& stream);

    std::int64_t Size() const { return size_; }
    // The file's identity at loading; none for bytes of no file.
    const std::optional<TFileIdentity>& Identity() const { return identity_; }

    // Reads the bytes for one decoding, from any thread; a file is read no
    // further than its size at loading. A file that is gone or changed gives
    // an input that is not intact and whose reads fail.
    std::unique_ptr<TJPEGInput> NewInput() const;

private:
    std::int64_t size_ = 0;
    std::optional<TFileIdentity> identity_;
    QByteArray path_;   // of the file, by its bytes
    QByteArray bytes_;  // when there is no file
};
