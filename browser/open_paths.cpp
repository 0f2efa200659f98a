// Paths from the command line or dropped from a file manager.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "browser/frm_main.h"
#include "toolkit/application.h"
#include "toolkit/directory_list_box.h"
#include "toolkit/file_list_box.h"

namespace {

// Names of the files among paths that lie in folder.
QStringList FileNamesIn(const QString& folder, const QStringList& paths) {
    QStringList names;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.isDir() && EnterableFolder(info.absolutePath()) == folder)
            names << info.fileName();
    }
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
        paths << QFileInfo(url.toLocalFile()).absoluteFilePath();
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

}  // namespace

void TfrmMain::OpenPaths(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    const QFileInfo first(paths.first());
    if (first.isDir()) {
        trvDir->SetCurrentFolder(first.absoluteFilePath());
        return;
    }
    const QString folder = EnterableFolder(first.absolutePath());
    if (folder.isEmpty())
        return;
    if (trvDir->CurrentFolder() == folder)
        lstFile->Read();  // files may have come since the list was read
    else
        trvDir->SetCurrentFolder(folder);
    if (trvDir->CurrentFolder() == folder)
        lstFile->SelectNames(FileNamesIn(folder, paths));
}

void TfrmMain::FormDragOver(QDragMoveEvent* event) { TakeDrop(event); }

void TfrmMain::FormDragDrop(QDropEvent* event) {
    if (!TakeDrop(event))
        return;
    QStringList existing;
    for (const QString& path : DroppedPaths(event->mimeData()))
        if (QFileInfo::exists(path))
            existing << path;
    // After the drop is over: the file manager waits for its end, and building
    // the strip may bring up the limit message.
    QTimer::singleShot(0, this, [this, existing] { Guard(this, [&] { OpenPaths(existing); }); });
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
    Guard(this, [&] { FormDragOver(event); });
}

void TfrmMain::dragMoveEvent(QDragMoveEvent* event) {
    Guard(this, [&] { FormDragOver(event); });
}

void TfrmMain::dropEvent(QDropEvent* event) {
    Guard(this, [&] { FormDragDrop(event); });
}
