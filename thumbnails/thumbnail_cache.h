#pragma once
// Thumbnails kept once rendered, in memory for the run and on disk across
// runs (thumbnail_store.h), so that a strip rebuilt or a folder visited again
// decodes no picture whose file is unchanged. A kept thumbnail is found only
// when its file's identity and everything that shapes its pixels match (its
// key, thumbnail_entry.h); what it holds is what the rendering that kept it
// gave: the pixels and the decoding outcome (size, depth, error).
//
// Safe from any thread; the disk is read and written only by Find and Put,
// which the decoding workers call.

#include <QByteArray>
#include <QHash>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

#include "base/lru_list.h"
#include "thumbnails/thumbnail_entry.h"
#include "thumbnails/thumbnail_store.h"

class TThumbnailCache {
public:
    // folder: where the files go (bytes of the path), empty for no disk cache.
    TThumbnailCache(QByteArray folder, std::uint64_t diskLimit,
                    std::size_t memoryLimit = kDefaultMemoryLimit);
    TThumbnailCache(const TThumbnailCache&) = delete;
    TThumbnailCache& operator=(const TThumbnailCache&) = delete;

    // The disk cache's folder and bound by the environment (thumbnail_store.h).
    static QByteArray DefaultFolder() { return TThumbnailStore::DefaultFolder(); }
    static std::uint64_t DefaultDiskLimit() { return TThumbnailStore::DefaultLimit(); }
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
    QByteArray Folder() const { return disk_.Folder(); }

private:
    struct TKeyHash {
        std::size_t operator()(const QByteArray& key) const { return qHash(key); }
    };
    void KeepInMemory(const QByteArray& key, const TKeptThumbnail& thumbnail);

    mutable std::mutex memoryMutex_;  // guards memory_
    TLruList<QByteArray, TKeptThumbnail, TKeyHash> memory_;
    TThumbnailStore disk_;
};
