#pragma once
// The entries of a folder by what they are once links are followed: real
// folders, or regular files. Devices, pipes, sockets and broken links are
// neither, so a link to /dev/zero is listed nowhere. "." and ".." are left out.
//
// Names that are not valid UTF-8 are kept as DecodeFileName keeps them
// (base/file_names.h), so files open and folders are entered by their own
// bytes.

#include <QString>
#include <QStringList>

enum class TEntryKind { Folder, RegularFile };

QStringList ListFolderEntries(const QString& folder, TEntryKind kind);
