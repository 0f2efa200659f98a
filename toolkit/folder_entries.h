#pragma once
// The entries of a folder by what they are once links are followed: real
// folders, or regular files. Devices, pipes, sockets and broken links are
// neither, so a link to /dev/zero is listed nowhere. "." and ".." are left out.
//
// Names whose bytes do not survive the file-name decoding (not valid in the
// system's encoding) are left out too: a path made from their decoded text
// would name a different file or none.

#include <QString>
#include <QStringList>

enum class TEntryKind { Folder, RegularFile };

QStringList ListFolderEntries(const QString& folder, TEntryKind kind);
