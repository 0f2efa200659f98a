#include "browser/path_opening.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "base/file_names.h"
#include "toolkit/directory_list_box.h"
#include "toolkit/file_list_box.h"

namespace {

// Names of the files among paths that lie in folder.
QStringList FileNamesIn(const QString& folder, const QStringList& paths) {
    QStringList names;
    for (const QString& path : paths)
        if (!FolderExists(path) && EnterableFolder(ParentFolder(path)) == folder)
            names << path.mid(path.lastIndexOf(u'/') + 1);
    return names;
}

// The local files a drag carries, or nothing when it carries anything else.
QStringList DroppedPaths(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return {};
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        // By its bytes: a file manager sends a name that is not UTF-8 percent-encoded.
        const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        paths << AbsoluteFileName(DecodeFileName(bytes));
    }
    return paths;
}

// Never a move: the file manager would delete what it thinks was moved here.
Qt::DropAction HarmlessAction(Qt::DropActions offered) {
    if (offered & Qt::CopyAction)
        return Qt::CopyAction;
    if (offered & Qt::LinkAction)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

}  // namespace

void OpenPathsIn(TDirectoryListBox& folders, TFileListBox& files, const QStringList& paths) {
    if (paths.isEmpty())
        return;
    const QString first = AbsoluteFileName(paths.first());
    if (FolderExists(first)) {
        folders.SetCurrentFolder(first);
        return;
    }
    const QString folder = EnterableFolder(ParentFolder(first));
    if (folder.isEmpty())
        return;
    if (folders.CurrentFolder() == folder)
        files.Read();  // files may have come since the list was read
    else
        folders.SetCurrentFolder(folder);
    if (folders.CurrentFolder() == folder)
        files.SelectNames(FileNamesIn(folder, paths));
}

bool TakeDrop(QDropEvent* event) {
    const Qt::DropAction action = HarmlessAction(event->possibleActions());
    if (action == Qt::IgnoreAction || DroppedPaths(event->mimeData()).isEmpty()) {
        event->ignore();
        return false;
    }
    event->setDropAction(action);
    event->accept();
    return true;
}

QStringList ExistingDroppedPaths(const QDropEvent* event) {
    QStringList existing;
    for (const QString& path : DroppedPaths(event->mimeData()))
        if (FileNameExists(path))
            existing << path;
    return existing;
}
