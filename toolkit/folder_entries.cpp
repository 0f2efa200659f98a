/*
 * Reads a folder with opendir and readdir and keeps the names whose target, after following links,
 * is of the asked kind; a folder that cannot be opened gives an empty list.
 */
#include "toolkit/folder_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "base/file_names.h"

namespace {

bool IsKind(const struct stat& st, TEntryKind kind) {
    return kind == TEntryKind::Folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

}  // namespace

QStringList ListFolderEntries(const QString& folder, TEntryKind kind) {
    QStringList names;
    DIR* dir = ::opendir(EncodeFileName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray raw(entry->d_name);
        if (raw == "." || raw == "..")
            continue;
        struct stat st {};
        // Flags 0 make fstatat follow links, so a link is judged by its target and a broken one
        // fails and is skipped.
        if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0 || !IsKind(st, kind))
            continue;
        names.append(DecodeFileName(raw));
    }
    ::closedir(dir);
    return names;
}
