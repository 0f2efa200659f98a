#pragma once
// File names as the program keeps them. A Linux file name is bytes: mostly
// UTF-8, but a name made on another system (Shift_JIS from an old archive,
// Latin-1 from an old disk) is not. Such a name keeps each byte that is not
// part of valid UTF-8 as the lone surrogate U+DC80 + (byte - 0x80), so that it
// turns back into exactly its bytes; a valid name is its UTF-8 text, as Qt's
// own conversion gives it. (Qt's conversion replaces invalid bytes, after
// which the name would open no file.) This is the program's one codec for
// names: file and folder names, paths, the command line and the state file's
// folder all go through it, never through Qt's own file-name conversion.

#include <QByteArray>
#include <QString>

QString DecodeFileName(const QByteArray& bytes);
QByteArray EncodeFileName(const QString& name);

// The file system by a name's own bytes; Qt's own file classes encode a name
// their way, which for a name that is not UTF-8 names another file or none.

// Whether the file or folder name names exists (links followed).
bool FileNameExists(const QString& name);
// Whether name exists and is a folder (links followed).
bool FolderExists(const QString& name);
// The absolute name with links, "." and ".." resolved (realpath), or empty
// when some part of it does not exist.
QString CanonicalFileName(const QString& name);
// The process's current folder; empty when it cannot be had.
QString CurrentFolderName();
// The folder holding the running program, by its bytes (Qt's own answer
// when the kernel does not tell).
QString ProgramFolder();
// The folder holding the absolute name name ("/" for a name in the root).
QString ParentFolder(const QString& name);
// name made absolute against the process's current folder, "." and ".."
// removed without looking at the disk.
QString AbsoluteFileName(const QString& name);
