/*
 * Finds thumbnails by a key built from the file's identity and the thumbnail's shape, first in an
 * LRU list held in memory under a mutex, then in the disk store. An entry read from disk is
 * decoded and checked against the key and shape, then kept in memory, so the next lookup needs no
 * disk. Put keeps the thumbnail in memory and writes it to disk unless the store's folder is
 * empty. The mutex guards only the memory list; the disk store is reached without it.
 */
#include "thumbnails/thumbnail_cache.h"

TThumbnailCache::TThumbnailCache(QByteArray folder, std::uint64_t diskLimit, std::size_t memoryLimit)
    : memory_(memoryLimit), disk_(std::move(folder), diskLimit) {}

std::optional<TKeptThumbnail> TThumbnailCache::FindInMemory(const TFileIdentity& file,
                                                            const TThumbnailShape& shape) {
    const QByteArray key = ThumbnailKey(file, shape);
    std::lock_guard lock(memoryMutex_);
    const TKeptThumbnail* kept = memory_.Find(key);
    // Returns a copy taken under the lock, because the list may drop the entry once the lock is
    // released.
    return kept ? std::optional<TKeptThumbnail>(*kept) : std::nullopt;
}

std::optional<TKeptThumbnail> TThumbnailCache::Find(const TFileIdentity& file, const TThumbnailShape& shape) {
    if (std::optional<TKeptThumbnail> kept = FindInMemory(file, shape))
        return kept;
    const QByteArray key = ThumbnailKey(file, shape);
    const std::optional<QByteArray> entry = disk_.Read(key);
    // A disk entry that fails decoding counts as a miss, the same as no entry.
    std::optional<TKeptThumbnail> kept = entry ? DecodeThumbnailEntry(*entry, key, shape) : std::nullopt;
    if (kept)
        KeepInMemory(key, *kept);
    return kept;
}

void TThumbnailCache::Put(const TFileIdentity& file, const TThumbnailShape& shape, const TKeptThumbnail& thumbnail) {
    const QByteArray key = ThumbnailKey(file, shape);
    KeepInMemory(key, thumbnail);
    // An empty folder means no disk cache, so the thumbnail is kept in memory only.
    if (!disk_.Folder().isEmpty())
        disk_.Write(key, EncodeThumbnailEntry(key, thumbnail));
}

void TThumbnailCache::KeepInMemory(const QByteArray& key, const TKeptThumbnail& thumbnail) {
    // The size is measured before taking the lock, so the lock is held only for the insertion.
    const std::size_t bytes = ThumbnailMemoryBytes(thumbnail);
    std::lock_guard lock(memoryMutex_);
    memory_.Put(key, thumbnail, bytes);
}

void TThumbnailCache::ForgetMemory() {
    std::lock_guard lock(memoryMutex_);
    memory_.TakeAll();
}

std::size_t TThumbnailCache::MemoryBytes() const {
    std::lock_guard lock(memoryMutex_);
    return memory_.Bytes();
}
