/*
 * Builds the cache key for a thumbnail and the byte layout of its disk entry, and reads an entry
 * back. The key packs, as little-endian fields, the rendering version, the libjpeg version
 * numbers, the running library's path, size and modification time, the file's identity and
 * timestamps, and every field of the shape, so a change to any of them gives a different key. An
 * entry holds a marker, the key, the outcome fields, the pixel size, packed RGB rows and a SHA-1
 * of everything before it. DecodeThumbnailEntry returns nothing unless the marker, checksum, key,
 * pixel size and length all agree.
 */
#include "thumbnails/thumbnail_entry.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>

extern "C" {
#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>
}

namespace {

// Raise whenever a change to decoding, scaling or the outcome gives a
// thumbnail other pixels than before: thumbnails kept by an older version are
// then never found again, and age out of the disk cache.
constexpr std::uint32_t kRenderingVersion = 3;

constexpr char kMagic[8] = {'Q', 'M', 'B', 'T', 'H', 'U', 'M', '1'};
constexpr int kChecksumBytes = 20;  // SHA-1

// Little-endian fields, so that a file means the same on every machine.
class TWriter {
public:
    // qToLittleEndian puts the bytes in the same order on any machine before they are appended.
    void U32(std::uint32_t v) { Raw(qToLittleEndian(v)); }
    void I64(std::int64_t v) { Raw(qToLittleEndian(v)); }
    // Prefixed with a 32-bit length, so the reader knows where the bytes end.
    void Bytes(const QByteArray& bytes) {
        U32(static_cast<std::uint32_t>(bytes.size()));
        out.append(bytes);
    }
    QByteArray out;

private:
    template <typename T>
    void Raw(T v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }
};

// Reads the fields TWriter wrote; each read checks the bytes left and fails rather than reading
// past the end.
class TReader {
public:
    TReader(const char* data, qsizetype size) : data_(data), size_(size) {}
    // Converts from little-endian only once the four bytes have been read.
    bool U32(std::uint32_t& v) { return Raw(v) && (v = qFromLittleEndian(v), true); }
    bool I32(int& v) {
        std::uint32_t u = 0;
        // Values above 0x7FFFFFFF are rejected so that the result fits in a non-negative int.
        if (!U32(u) || u > 0x7FFFFFFF)
            return false;
        v = static_cast<int>(u);
        return true;
    }
    bool Bytes(QByteArray& bytes) {
        std::uint32_t size = 0;
        // The length must fit in what is left, so a damaged length cannot read past the data.
        if (!U32(size) || size > static_cast<std::uint64_t>(size_ - at_))
            return false;
        bytes = QByteArray(data_ + at_, static_cast<qsizetype>(size));
        at_ += size;
        return true;
    }
    const char* Take(qsizetype count) {
        // On failure the position stays where it was and nullptr is returned.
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

}  // namespace

// Computed once and then shared, so the library file is examined only on the first call.
QByteArray RunningJpegLibrary() {
    static const QByteArray running = [] {
        Dl_info info{};
        // dladdr names the shared object that holds jpeg_std_error; it gives an empty result if
        // this cannot be found.
        if (::dladdr(reinterpret_cast<void*>(&jpeg_std_error), &info) == 0 || !info.dli_fname)
            return QByteArray();
        char resolved[PATH_MAX];
        // realpath resolves links, so two paths to the same library give the same name.
        if (!::realpath(info.dli_fname, resolved))
            return QByteArray(info.dli_fname);
        struct stat file {};
        if (::stat(resolved, &file) != 0)
            return QByteArray(resolved);
        // Adding the size and modification time changes the key when the library file is replaced
        // at the same path.
        return QByteArray(resolved) + ' ' + QByteArray::number(qint64(file.st_size)) + ' ' +
               QByteArray::number(qint64(file.st_mtim.tv_sec)) + '.' + QByteArray::number(qint64(file.st_mtim.tv_nsec));
    }();
    return running;
}

QByteArray ThumbnailKey(const TFileIdentity& file, const TThumbnailShape& shape) {
    TWriter key;
    key.U32(kRenderingVersion);
    key.U32(JPEG_LIB_VERSION);
#ifdef LIBJPEG_TURBO_VERSION_NUMBER
    key.U32(LIBJPEG_TURBO_VERSION_NUMBER);
#endif
    key.Bytes(RunningJpegLibrary());
    // The device and inode name the file; size and both timestamps change whenever it is
    // rewritten.
    key.I64(static_cast<std::int64_t>(file.device));
    key.I64(static_cast<std::int64_t>(file.inode));
    key.I64(file.size);
    key.I64(file.modifiedSeconds);
    key.I64(file.modifiedNanoseconds);
    key.I64(file.changedSeconds);
    key.I64(file.changedNanoseconds);
    // Each int is written as 32 bits; a negative value wraps to a large unsigned one, which still
    // differs from any positive one.
    for (int v : {shape.box.width(), shape.box.height(), shape.scaled.width(), shape.scaled.height(), shape.area.x(),
                  shape.area.y(), shape.area.width(), shape.area.height()})
        key.U32(static_cast<std::uint32_t>(v));
    // The ratio is kept in thousandths: 1.5 gives 1500, so two ratios closer than 0.0005 share a
    // key.
    key.I64(qRound64(shape.devicePixelRatio * 1000));
    key.U32(shape.format == TJPEGPixelFormat::jf8Bit ? 8 : 24);
    key.Bytes(shape.colours);
    return key.out;
}

std::size_t ThumbnailMemoryBytes(const TKeptThumbnail& thumbnail) {
    // The pixel bytes plus a fixed 256.
    return static_cast<std::size_t>(thumbnail.pixels.sizeInBytes()) + 256;
}

QByteArray EncodeThumbnailEntry(const QByteArray& key, const TKeptThumbnail& thumbnail) {
    const TJPEGOutcome& outcome = thumbnail.outcome;
    const QImage& pixels = thumbnail.pixels;
    TWriter entry;
    // The marker comes first so that the reader can reject other files before it checks anything
    // else.
    entry.out.append(kMagic, sizeof kMagic);
    entry.Bytes(key);
    entry.U32(static_cast<std::uint32_t>(outcome.width));
    entry.U32(static_cast<std::uint32_t>(outcome.height));
    entry.U32(static_cast<std::uint32_t>(outcome.bitsPerPixel));
    entry.U32(outcome.failed ? 1 : 0);
    entry.Bytes(outcome.error.toUtf8());
    entry.U32(static_cast<std::uint32_t>(pixels.width()));
    entry.U32(static_cast<std::uint32_t>(pixels.height()));
    // Reserves three bytes per pixel plus the checksum, so the loop below does not grow the array
    // again.
    entry.out.reserve(entry.out.size() + pixels.width() * pixels.height() * 3 + kChecksumBytes);
    for (int y = 0; y < pixels.height(); ++y) {
        // Rows are read as 32-bit QRgb values, so the pixels must be in a 32-bit format such as
        // Format_RGB32.
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            // Only red, green and blue are stored; alpha is dropped.
            const char rgb[3] = {char(qRed(row[x])), char(qGreen(row[x])), char(qBlue(row[x]))};
            entry.out.append(rgb, 3);
        }
    }
    // The SHA-1 covers the marker, key, outcome and pixels alike.
    entry.out.append(QCryptographicHash::hash(entry.out, QCryptographicHash::Sha1));
    return entry.out;
}

std::optional<TKeptThumbnail> DecodeThumbnailEntry(const QByteArray& bytes, const QByteArray& key,
                                                   const TThumbnailShape& shape) {
    // For input shorter than the checksum, body is negative; the size test rejects it before
    // memcmp reads anything.
    const qsizetype body = bytes.size() - kChecksumBytes;
    if (body < qsizetype(sizeof kMagic) || std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0 ||
        QCryptographicHash::hash(QByteArrayView(bytes.constData(), body), QCryptographicHash::Sha1) !=
            QByteArrayView(bytes.constData() + body, kChecksumBytes))
        return std::nullopt;
    // The reader starts after the marker and stops before the checksum, so AtEnd means the pixels
    // ran up to the checksum.
    TReader in(bytes.constData() + sizeof kMagic, body - qsizetype(sizeof kMagic));
    QByteArray storedKey, error;
    TKeptThumbnail kept;
    TJPEGOutcome& outcome = kept.outcome;
    int failed = 0, width = 0, height = 0;
    // The stored key must equal the one asked for; a wrong entry under the same name is a miss.
    if (!in.Bytes(storedKey) || storedKey != key || !in.I32(outcome.width) || !in.I32(outcome.height) ||
        !in.I32(outcome.bitsPerPixel) || !in.I32(failed) || !in.Bytes(error) || !in.I32(width) || !in.I32(height))
        return std::nullopt;
    // Pixels are either none or exactly the shape's area.
    const bool none = width == 0 && height == 0;
    if (!none && QSize(width, height) != shape.area.size())
        return std::nullopt;
    // The byte count is computed in qsizetype, so width * height * 3 cannot overflow int.
    const char* rgb = in.Take(qsizetype{width} * height * 3);
    // Bytes left after the pixels mean the entry is malformed.
    if (!rgb || !in.AtEnd())
        return std::nullopt;
    // The format is not stored; it is taken from the shape, which is part of the key.
    outcome.known = true;
    outcome.format = shape.format;
    outcome.failed = failed != 0;
    outcome.error = QString::fromUtf8(error);
    if (!none) {
        // A QImage that could not be allocated is null, and is treated as a miss.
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
