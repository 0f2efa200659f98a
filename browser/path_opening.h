#pragma once
// Paths from the command line or dropped from a file manager.

#include <QStringList>

class QDropEvent;
class TDirectoryListBox;
class TFileListBox;

// Opens existing, absolute paths: a first path that is a folder is entered;
// picture files enter the first file's folder and select those of the files
// that lie in it, as if the user had selected them.
void OpenPathsIn(TDirectoryListBox& folders, TFileListBox& files, const QStringList& paths);

// Takes a drag that carries local files only, as a copy or a link (never a
// move); refuses anything else. True when taken.
bool TakeDrop(QDropEvent* event);
// The dropped files and folders that exist.
QStringList ExistingDroppedPaths(const QDropEvent* event);
