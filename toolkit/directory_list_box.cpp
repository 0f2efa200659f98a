/*
 * Shows a folder tree as a flat list and keeps it in step with the disk, the drive combo box and
 * the file list. Every change of folder goes through Enter, which re-arms the folder watch, tells
 * the drive combo, rebuilds the rows, then moves the file list and runs OnChange. The watch calls
 * Refresh, which either rebuilds in place or falls back to a parent folder. Each row carries its
 * absolute folder, kind and glyph offset as item data, which the delegate reads to draw it.
 */
#include "toolkit/directory_list_box.h"

#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <unistd.h>

#include "base/file_names.h"
#include "toolkit/application.h"
#include "toolkit/drive_combo_box.h"
#include "toolkit/file_list_box.h"
#include "toolkit/folder_entries.h"
#include "toolkit/folder_glyphs.h"
#include "toolkit/folder_watch.h"
#include "toolkit/list_rows.h"

namespace {

// Item data roles start at Qt::UserRole so they stay clear of the display role that holds the
// row's name.
enum TRowRole { FolderRole = Qt::UserRole, KindRole, GlyphLeftRole };

constexpr int RootGlyphLeft = 2;
// Each level of the path shifts a row's glyph right by this many pixels: the row for "/home" has
// its glyph at 2 + 4 = 6.
constexpr int IndentStep = 4;

// Path rows, and the root row when it is not current, show the open glyph; only the current folder
// and its subfolders differ.
TFolderGlyph GlyphOf(TDirectoryListBox::TRowKind kind) {
    switch (kind) {
    case TDirectoryListBox::CurrentRow:
        return TFolderGlyph::OpenCurrent;
    case TDirectoryListBox::SubfolderRow:
        return TFolderGlyph::Closed;
    default:
        return TFolderGlyph::Open;
    }
}

class TFolderRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Width is glyph offset, glyph width, gap, the name's advance and two spare pixels; height is
    // fixed, matching the uniform item sizes set in the constructor.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int left = index.data(GlyphLeftRole).toInt() + FolderGlyphWidth + TDirectoryListBox::NameGap;
        return {left + option.fontMetrics.horizontalAdvance(index.data().toString()) + 2,
                TDirectoryListBox::RowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        PaintRowBackground(painter, option, selected);
        // The stored glyph offset is relative to the row, so indentation follows the path depth
        // AddRow recorded.
        const int glyphLeft = option.rect.left() + index.data(GlyphLeftRole).toInt();
        const auto kind = TDirectoryListBox::TRowKind(index.data(KindRole).toInt());
        painter->drawImage(glyphLeft, option.rect.top(), FolderGlyph(GlyphOf(kind)));
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        QRect text = option.rect;
        // The name starts after the glyph plus NameGap, the same sum sizeHint uses for the width.
        text.setLeft(glyphLeft + FolderGlyphWidth + TDirectoryListBox::NameGap);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, index.data().toString());
        PaintFocusFrame(painter, option);
    }
};

// Tries the process's current folder, then HOME (or Qt's home path when HOME is empty), taking the
// first that can be entered; "/" is the last resort.
QString StartFolder() {
    const QString home = DecodeFileName(qgetenv("HOME"));
    for (const QString& folder : {CurrentFolderName(), home.isEmpty() ? QDir::homePath() : home}) {
        const QString entered = EnterableFolder(folder);
        if (!entered.isEmpty())
            return entered;
    }
    return QStringLiteral("/");
}

}  // namespace

QString EnterableFolder(const QString& folder, const QString& base) {
    if (folder.isEmpty())
        return {};
    // Relative names are joined with base; with the default empty base, "pics" becomes "/pics".
    const QString absolute = folder.startsWith(u'/') ? folder : JoinFolder(base, folder);
    const QString canonical = CanonicalFileName(absolute);
    // Besides existing, the folder must grant search permission (X_OK), without which it cannot be
    // entered.
    if (canonical.isEmpty() || !FolderExists(canonical) || ::access(EncodeFileName(canonical).constData(), X_OK) != 0)
        return {};
    return canonical;
}

QStringList ListSubfolders(const QString& folder) {
    QStringList names = ListFolderEntries(folder, TEntryKind::Folder);
    // Names beginning with "." are hidden and never listed as subfolders.
    names.removeIf([](const QString& name) { return name.startsWith(u'.'); });
    // Names differing only in case are different folders here, so all are kept.
    SortNamesIgnoringCase(names);
    return names;
}

QString JoinFolder(const QString& folder, const QString& name) {
    // "/" and "usr" give "/usr"; "/home" and "u" give "/home/u".
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// currentFolder_ is set in the initializer, before the watch is armed on it and the first rows are
// built.
TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent), currentFolder_(StartFolder()) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setUniformItemSizes(true);
    setItemDelegate(new TFolderRowDelegate(this));
    watch_ = new TFolderWatch(this);
    // Changes on disk reach the list only through Refresh.
    watch_->OnChange = [this] { Refresh(); };
    watch_->Watch(currentFolder_);
    BuildRows(ListSubfolders(currentFolder_));
}

TFileListBox* TDirectoryListBox::FileList() const { return fileList_; }

TDriveComboBox* TDirectoryListBox::DriveCombo() const { return driveCombo_; }

// Linking a file list moves it to the current folder at once, without running OnChange.
void TDirectoryListBox::SetFileList(TFileListBox* list) {
    fileList_ = list;
    if (fileList_)
        fileList_->SetDirectory(currentFolder_);
}

void TDirectoryListBox::SetCurrentFolder(const QString& folder) {
    if (folder.isEmpty() || folder == currentFolder_)
        return;
    // Relative names resolve against the current folder; the canonical form can still equal the
    // current folder, for example through a link, which the second comparison catches.
    const QString target = EnterableFolder(folder, currentFolder_);
    if (!target.isEmpty()) {
        if (target != currentFolder_)
            Enter(target);
        return;
    }
    // A folder on another drive that is gone still takes the list to that drive.
    if (!driveCombo_)
        return;
    const QString absolute =
        QDir::cleanPath(folder.startsWith(u'/') ? folder : JoinFolder(currentFolder_, folder));
    // The path is only cleaned, not resolved, since it need not exist; PickDrive runs only when it
    // lies on another drive than the current folder.
    const int drive = driveCombo_->DriveIndexOf(absolute);
    if (drive >= 0 && drive != driveCombo_->DriveIndexOf(currentFolder_))
        driveCombo_->PickDrive(drive);
}

// When the drive's folder is already current, the drive combo is still told so it matches, but
// rows, file list and OnChange are left alone.
bool TDirectoryListBox::EnterFromDrive(const QString& folder) {
    const QString target = EnterableFolder(folder);
    if (target.isEmpty())
        return false;
    if (target != currentFolder_)
        Enter(target);
    else if (driveCombo_)
        driveCombo_->FolderEntered(currentFolder_);
    return true;
}

// Rows are built from the new folder first; the file list and OnChange follow only once the rows
// are in place.
void TDirectoryListBox::Enter(const QString& folder) {
    currentFolder_ = folder;
    watch_->Watch(currentFolder_);  // before reading: a change from here on is followed
    if (driveCombo_)
        driveCombo_->FolderEntered(currentFolder_);
    BuildRows(ListSubfolders(currentFolder_));
    RunChangeSequence();
}

// Reached from the folder watch's OnChange; refreshed is emitted in both branches.
void TDirectoryListBox::Refresh() {
    if (EnterableFolder(currentFolder_).isEmpty())
        EnterNearestParent();
    else
        ReadAgainKeepingPlace();
    emit refreshed();
}

// Tries each parent in turn, stopping at "/"; if none can be entered, the list stays where it was.
void TDirectoryListBox::EnterNearestParent() {
    QString parent = currentFolder_;
    QString target;
    do {
        parent = ParentFolder(parent);
        target = EnterableFolder(parent);
    } while (target.isEmpty() && parent != u'/');
    if (!target.isEmpty())
        Enter(target);
}

void TDirectoryListBox::ReadAgainKeepingPlace() {
    const QStringList subfolders = ListSubfolders(currentFolder_);
    // Rows are rebuilt only when the sorted subfolder names differ from those shown; the file list
    // is reloaded either way, since its files may change alone.
    if (subfolders != SubfolderNames()) {
        // The highlighted row is remembered by folder path, not row number, because added or
        // removed subfolders shift rows.
        const QString highlighted = currentItem() ? RowFolder(currentRow()) : QString();
        const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
        BuildRows(subfolders);
        // A highlighted subfolder that vanished gives -1, and the current folder's row chosen by
        // BuildRows stays highlighted.
        if (const int row = RowOfFolder(highlighted); row >= 0)
            setCurrentRow(row);
        horizontalScrollBar()->setValue(scrolled.x());
        verticalScrollBar()->setValue(scrolled.y());
    }
    if (fileList_)
        fileList_->Reload();
}

// Names in display order; compared with ListSubfolders' sorted output, any addition, removal or
// rename shows as a difference.
QStringList TDirectoryListBox::SubfolderNames() const {
    QStringList names;
    for (int row = 0; row < count(); ++row)
        if (RowKind(row) == SubfolderRow)
            names << item(row)->text();
    return names;
}

int TDirectoryListBox::RowOfFolder(const QString& folder) const {
    for (int row = 0; row < count(); ++row)
        if (RowFolder(row) == folder)
            return row;
    return -1;
}

// The file list moves before OnChange runs, so a handler sees it already showing the new folder.
void TDirectoryListBox::RunChangeSequence() {
    if (fileList_)
        fileList_->SetDirectory(currentFolder_);
    RunHandler(this, OnChange);
}

void TDirectoryListBox::AddRow(const QString& name, const QString& folder, TRowKind kind, int glyphLeft) {
    auto* row = new QListWidgetItem(name);
    row->setData(FolderRole, folder);
    row->setData(KindRole, int(kind));
    row->setData(GlyphLeftRole, glyphLeft);
    addItem(row);
}

// For "/home/u": row 0 "/" (RootRow), row 1 "home" (PathRow), row 2 "u" (CurrentRow), then the
// subfolders. For "/" the root row itself is the current row.
void TDirectoryListBox::BuildRows(const QStringList& subfolders) {
    clear();
    const QStringList parts = currentFolder_.split(u'/', Qt::SkipEmptyParts);
    AddRow(QStringLiteral("/"), QStringLiteral("/"), parts.isEmpty() ? CurrentRow : RootRow, RootGlyphLeft);
    QString path;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        path += u'/' + parts[i];
        const TRowKind kind = i + 1 == parts.size() ? CurrentRow : PathRow;
        AddRow(parts[i], path, kind, RootGlyphLeft + IndentStep * int(i + 1));
    }
    // The current folder's row index equals the number of path parts, since the root row takes
    // index 0.
    const int currentRow = int(parts.size());
    // For "/home/u" the current row's glyph is at 2 + 4*2 = 10 and subfolder glyphs at 6 + 4*2 =
    // 14, one step further right.
    const int subfolderLeft = 6 + IndentStep * int(currentFolder_.count(u'/'));
    for (const QString& name : subfolders)
        AddRow(name, JoinFolder(currentFolder_, name), SubfolderRow, subfolderLeft);
    setCurrentRow(currentRow);
    scrollToItem(item(currentRow));
}

// Precondition 0 <= row < count(); item(row) returns null outside that range.
TDirectoryListBox::TRowKind TDirectoryListBox::RowKind(int row) const {
    return TRowKind(item(row)->data(KindRole).toInt());
}

QString TDirectoryListBox::RowFolder(int row) const { return item(row)->data(FolderRole).toString(); }

int TDirectoryListBox::GlyphLeft(int row) const { return item(row)->data(GlyphLeftRole).toInt(); }

// Rows out of range and the current folder's row do nothing; any other row's stored absolute path
// goes through SetCurrentFolder, which also copes with a folder removed since the rows were built.
void TDirectoryListBox::OpenRow(int row) {
    if (row < 0 || row >= count() || RowKind(row) == CurrentRow)
        return;
    SetCurrentFolder(RowFolder(row));
}

void TDirectoryListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    Guard(this, [&] {
        // Only a left double-click on an actual row opens it; empty space gives an invalid index.
        const QModelIndex index = indexAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && index.isValid())
            OpenRow(index.row());
    });
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
    Guard(this, [&] {
        // Return and Enter open the highlighted row; every other key keeps the list's own
        // navigation.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            OpenRow(currentRow());
        else
            QListWidget::keyPressEvent(event);
    });
}
