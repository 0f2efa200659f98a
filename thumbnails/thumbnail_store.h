#pragma once
// The kept thumbnails' files on disk: one file an entry in a folder of the
// user's (0700, files 0600), named by its key's hash, each written to a
// temporary file and renamed into place. The files together stay under a
// bound, the least recently used going first. A folder that cannot be written
// means no disk store, and no error. Knows nothing of what an entry holds.
//
// Safe from any thread; several programs may share one folder.

#include <QByteArray>
#include <cstdint>
#include <mutex>
#include <optional>

class TThumbnailStore {
public:
    // folder: where the files go (bytes of the path), empty for none.
    TThumbnailStore(QByteArray folder, std::uint64_t limit);
    TThumbnailStore(const TThumbnailStore&) = delete;
    TThumbnailStore& operator=(const TThumbnailStore&) = delete;

    // $XDG_CACHE_HOME/quimbly/thumbnails (~/.cache/quimbly/thumbnails when the
    // variable is unset, empty or relative); empty when QUIMBLY_THUMBNAIL_CACHE
    // is "off" or there is no absolute place for it.
    static QByteArray DefaultFolder();
    // 256 MiB unless QUIMBLY_THUMBNAIL_CACHE_MIB says otherwise.
    static std::uint64_t DefaultLimit();

    // The entry's bytes, when its file is there; marks it used just now.
    std::optional<QByteArray> Read(const QByteArray& key);
    // Writes the entry's file in place of what was there.
    void Write(const QByteArray& key, const QByteArray& entry);
    // Where the files are; empty when there is no store, or no more (it could not be written).
    QByteArray Folder() const;

private:
    bool MakeFolder();
    void CountWritten(std::uint64_t bytes);
    void RemoveLeastRecentlyUsed();
    void TurnOff();

    // The folder (cleared when it cannot be written) and the bytes it holds,
    // counted once at the first write and kept up to date after.
    mutable std::mutex mutex_;
    QByteArray folder_;
    std::uint64_t limit_;
    bool folderMade_ = false;
    std::optional<std::uint64_t> bytes_;
};
