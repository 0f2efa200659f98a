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
    // folder: where the files go (bytes of the path), empty for none. Its
    // last two parts (quimbly/thumbnails) must be the user's own folders,
    // reached without following a link and not open to others; every step
    // goes through the folder's descriptor, opened once.
    TThumbnailStore(QByteArray folder, std::uint64_t limit);
    ~TThumbnailStore();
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
    // Writes the entry's file in place of what was there. A write that fails
    // costs that entry only (a full disk first lets the least recently used
    // go and tries once more); reading goes on.
    void Write(const QByteArray& key, const QByteArray& entry);
    // Where the files are; empty when there is no store (none asked for, or
    // a folder that is not the user's own or cannot be written).
    QByteArray Folder() const;

private:
    int FolderFd(bool create);
    bool WriteEntryFile(int folder, const QByteArray& name, const QByteArray& entry);
    void CountWritten(int folder, std::uint64_t bytes);
    void RemoveLeastRecentlyUsed(int folder, std::uint64_t target);

    // The folder: opened once, then only read; refused when it is not ours.
    mutable std::mutex folderMutex_;
    const QByteArray folder_;
    int fd_ = -1;
    bool refused_ = false;

    // The bytes the files hold, counted at the first write and at least every
    // twentieth of the bound written since; reads never wait for a count.
    std::mutex countMutex_;
    const std::uint64_t limit_;
    std::optional<std::uint64_t> bytes_;
    std::uint64_t sinceCount_ = 0;
};
