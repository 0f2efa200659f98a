#pragma once
// The entries of a folder by what they are once links are followed: real
// folders, or regular files. Devices, pipes, sockets and broken links are
// neither, so a link to /dev/zero is listed nowhere. "." and ".." are left out.
//
// File names that are not valid UTF-8 are kept as DecodeFileName keeps them
// (picture/file_names.h), so the picture code opens them by their own bytes.
// Folders with such names are left out: the folder list goes through Qt's own
// path handling, where their decoded text would name a different folder or none.

#include <QString>
#include <QStringList>

enum class TEntryKind { Folder, RegularFile };

QStringList ListFolderEntries(const QString& folder, TEntryKind kind);
