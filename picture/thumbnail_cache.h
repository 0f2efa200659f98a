#pragma once
// Thumbnails kept once rendered, in memory for the run and on disk across
// runs, so that a strip rebuilt or a folder visited again decodes no picture
// whose file is unchanged. A kept thumbnail is found only when its file's
// identity and everything that shapes its pixels match; it holds exactly the
// pixels and the decoding outcome (size, depth, error) a fresh rendering gives.
//
// On disk: one file a thumbnail in $XDG_CACHE_HOME/quimbly/thumbnails/
// (~/.cache/quimbly/thumbnails/ when the variable is unset, empty or
// relative), folders 0700, files 0600, each written to a temporary file and
// renamed into place, and carrying its key and a checksum: a damaged,
// truncated or foreign file is never shown, and is replaced by the next
// rendering. The files together stay under a bound (256 MiB unless
// QUIMBLY_THUMBNAIL_CACHE_MIB says otherwise), the least recently used going
// first. QUIMBLY_THUMBNAIL_CACHE=off, or a folder that cannot be written,
// means no disk cache, and no error.
//
// Safe from any thread; the disk is read and written only by Find and Put,
// which the decoding workers call.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QRect>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>

#include "picture/file_identity.h"
#include "picture/jpeg_pixels.h"

// Everything besides the file that shapes a thumbnail's pixels.
struct TThumbnailShape {
    QSize box;                    // the picture box
    QSize scaled;                 // the picture scaled to this size ...
    QRect area;                   // ... and the part of it the box shows
    qreal devicePixelRatio = 1;   // of the screen it is painted on
    TJPEGPixelFormat format = TJPEGPixelFormat::jf24Bit;
};

struct TKeptThumbnail {
    QImage pixels;          // 32-bit RGB of the shape's area; null when nothing shows
    TJPEGOutcome outcome;   // known
};

class TThumbnailCache {
public:
    // The program's cache, in DefaultFolder with DefaultDiskLimit.
    static TThumbnailCache& Instance();

    // folder: where the files go (bytes of the path), empty for no disk cache.
    TThumbnailCache(QByteArray folder, std::uint64_t diskLimit,
                    std::size_t memoryLimit = kDefaultMemoryLimit);
    TThumbnailCache(const TThumbnailCache&) = delete;
    TThumbnailCache& operator=(const TThumbnailCache&) = delete;

    // The disk cache's folder by the environment; empty when it is turned off
    // or there is no absolute place for it.
    static QByteArray DefaultFolder();
    static std::uint64_t DefaultDiskLimit();
    static constexpr std::size_t kDefaultMemoryLimit = std::size_t{64} << 20;

    // From memory only: cheap enough for the interface thread.
    std::optional<TKeptThumbnail> FindInMemory(const TFileIdentity& file, const TThumbnailShape& shape);
    // From memory, else from disk (then kept in memory too).
    std::optional<TKeptThumbnail> Find(const TFileIdentity& file, const TThumbnailShape& shape);
    // Keeps it in memory and on disk.
    void Put(const TFileIdentity& file, const TThumbnailShape& shape, const TKeptThumbnail& thumbnail);

    // Lets go of every thumbnail kept in memory (the disk keeps its own).
    void ForgetMemory();
    std::size_t MemoryBytes() const;
    // Where the disk cache is; empty when there is none, or no more (it could not be written).
    QByteArray Folder() const;

private:
    struct Entry {
        QByteArray key;
        TKeptThumbnail thumbnail;
        std::size_t bytes;
    };
    void KeepInMemory(const QByteArray& key, const TKeptThumbnail& thumbnail);
    std::optional<TKeptThumbnail> ReadFromDisk(const QByteArray& key, const TThumbnailShape& shape);
    void WriteToDisk(const QByteArray& key, const TKeptThumbnail& thumbnail);
    bool MakeFolder();
    void CountWritten(std::uint64_t bytes);
    void RemoveLeastRecentlyUsed();
    void TurnOffDisk();

    // Memory: most recently used first.
    mutable std::mutex memoryMutex_;
    std::size_t memoryLimit_;
    std::size_t memoryBytes_ = 0;
    std::list<Entry> entries_;
    QHash<QByteArray, std::list<Entry>::iterator> index_;

    // Disk: the folder (cleared when it cannot be written) and the bytes it
    // holds, counted once at the first write and kept up to date after.
    mutable std::mutex diskMutex_;
    QByteArray folder_;
    std::uint64_t diskLimit_;
    bool folderMade_ = false;
    std::optional<std::uint64_t> diskBytes_;
};

// The thumbnail of data for shape, kept or rendered now from the decoder's
// rows and kept: for a worker. As JPEGRenderPart, the outcome being recorded
// with data either way; a picture loaded from no file is only rendered.
QImage JPEGRenderThumbnail(const TJPEGDataPtr& data, const TThumbnailShape& shape, const TCancelled& cancelled,
                           bool& finished);

// The thumbnail of data for shape when memory keeps it, its outcome then
// recorded with data: for the interface thread.
std::optional<QImage> KeptThumbnail(const TJPEGData& data, const TThumbnailShape& shape);
