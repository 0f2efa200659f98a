#pragma once
// Where a loaded JPEG picture's bytes are read from at each decoding: the
// file's own open descriptor, so that memory follows what is decoded, not
// the size of the folder, and the picture keeps its file's bytes when the file
// is deleted or replaced by a rename. Bytes that came from no file (a buffer)
// are kept as they are, and so are a file's when no descriptor is left.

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
    ~TJPEGSource();
    TJPEGSource(const TJPEGSource&) = delete;
    TJPEGSource& operator=(const TJPEGSource&) = delete;

    // Takes what is needed to read the stream's bytes again: its file's
    // descriptor and identity when it reads a regular file from its start,
    // else its bytes. Raises EReadError when they cannot be read, and the
    // error for a picture too big when the file is larger than any picture we
    // show. (Every picture holds a descriptor: the first call raises the
    // process's soft limit of open descriptors to 65536, or the hard limit
    // when that is lower.)
    void Open(QIODevice& stream);

    std::int64_t Size() const { return size_; }
    // The file's identity at loading; none for bytes of no file.
    const std::optional<TFileIdentity>& Identity() const { return identity_; }
    // Whether the file still has the size and modification time it was
    // loaded with: one written to since may hold a mix of two contents.
    // Always true for kept bytes.
    bool Unchanged() const;

    // Reads the bytes for one decoding, from any thread; a file is read no
    // further than its size at loading.
    std::unique_ptr<TJPEGInput> NewInput() const;

private:
    int fd_ = -1;
    std::int64_t size_ = 0;
    std::optional<TFileIdentity> identity_;
    QByteArray bytes_;  // when there is no descriptor
};
