/*
 * Lists a folder's files matching a wildcard mask and tells user selection changes apart from
 * re-reads. baseline_ holds the sorted selected rows last reported or re-read: Read clears it,
 * Reload sets it to what stays selected, and ReportUserChange, run after mouse and key events and
 * by SelectNames, fires OnClick only when the selection differs from it. Re-selection after a
 * reload and SelectNames each apply one QItemSelection of contiguous runs.
 */
#include "toolkit/file_list_box.h"

#include <QCollator>
#include <QDir>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <algorithm>

#include "toolkit/application.h"
#include "toolkit/folder_entries.h"
#include "toolkit/list_rows.h"

bool MatchesWildcard(const QString& name, const QString& pattern) {
    const QString text = name.toCaseFolded();
    const QString wild = pattern.toCaseFolded();
    // t and w walk name and pattern; starW remembers the last "*" and starT where its match ends.
    // For "a*c" against "abxc", the star takes nothing, then "b", then "bx", until "c" meets "c".
    qsizetype t = 0, w = 0, starW = -1, starT = 0;
    // Greedy match, backtracking only to the last "*": linear in practice, never exponential.
    while (t < text.size()) {
        if (w < wild.size() && (wild[w] == u'?' || wild[w] == text[t])) {
            ++t;
            ++w;
        } else if (w < wild.size() && wild[w] == u'*') {
            starW = w++;
            starT = t;
        } else if (starW >= 0) {
            // Mismatch after a "*": the star swallows one more character and matching resumes
            // right after it.
            w = starW + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "abc" matches "abc*".
    while (w < wild.size() && wild[w] == u'*')
        ++w;
    return w == wild.size();
}

void SortNamesIgnoringCase(QStringList& names) {
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // compare(), not sort keys: in the C locale only compare() honours the case setting.
    std::stable_sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        const int byLocale = collator.compare(a, b);
        // Names equal ignoring case fall back to plain comparison, so "Photo" and "photo" keep one
        // order.
        return byLocale != 0 ? byLocale < 0 : a < b;
    });
}

QStringList ListPictureFiles(const QString& folder, const QString& mask) {
    if (folder.isEmpty())
        return {};
    // Regular files and links to them only: no folders, devices, pipes or broken links.
    const QStringList files = ListFolderEntries(folder, TEntryKind::RegularFile);
    QStringList found;
    // Each pattern is matched on its own; empty patterns, as from a trailing ";", are skipped, so
    // an empty mask lists nothing.
    for (const QString& pattern : mask.split(u';')) {
        if (pattern.isEmpty())
            continue;
        for (const QString& name : files)
            if (!name.startsWith(u'.') && MatchesWildcard(name, pattern))
                found.append(name);
    }
    SortNamesIgnoringCase(found);
    return found;
}

namespace {

class TFileRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Width comes from the default delegate; height is fixed to RowHeight to match the uniform
        // item sizes.
        return {QStyledItemDelegate::sizeHint(option, index).width(), TFileListBox::RowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        PaintRowBackground(painter, option, selected);
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        const QRect text = option.rect.adjusted(TFileListBox::TextIndent, 0, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, index.data().toString());
        PaintFocusFrame(painter, option);
    }
};

}  // namespace

// Mask "*" lists every non-hidden regular file until SetMask narrows it.
TFileListBox::TFileListBox(QWidget* parent) : QListWidget(parent), mask_(QStringLiteral("*")) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setUniformItemSizes(true);
    setItemDelegate(new TFileRowDelegate(this));
}

void TFileListBox::SetMask(const QString& mask) {
    // Setting the same mask or folder again does not re-read, so the selection survives.
    if (mask == mask_)
        return;
    mask_ = mask;
    Read();
}

void TFileListBox::SetDirectory(const QString& folder) {
    if (folder == directory_)
        return;
    directory_ = folder;
    Read();
}

void TFileListBox::Read() {
    clear();
    addItems(ListPictureFiles(directory_, mask_));
    // With an empty baseline, any non-empty user selection differs and fires OnClick.
    baseline_.clear();
}

QStringList TFileListBox::Entries() const {
    QStringList names;
    names.reserve(count());
    for (int row = 0; row < count(); ++row)
        names << item(row)->text();
    return names;
}

bool TFileListBox::Reload() {
    const QStringList names = ListPictureFiles(directory_, mask_);
    // Unchanged entries return early, leaving selection and baseline untouched.
    if (names == Entries())
        return false;
    QSet<QString> selected;
    for (const int row : SelectedRows())
        selected.insert(item(row)->text());
    // The current entry is remembered by name so it can be found again after rows shift.
    const QString anchor = currentItem() ? currentItem()->text() : QString();
    const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());

    clear();
    addItems(names);
    Reselect(selected, anchor);
    horizontalScrollBar()->setValue(scrolled.x());
    verticalScrollBar()->setValue(scrolled.y());
    // What the user sees selected now is the starting point of their next change.
    baseline_ = SelectedRows();
    return true;
}

// One selection of runs of rows: thousands of selected entries must not mean
// thousands of updates.
void TFileListBox::Reselect(const QSet<QString>& selected, const QString& anchor) {
    QItemSelection selection;
    int runStart = -1;
    // The loop runs one past the last row so a run reaching the end is closed too: selected rows
    // 2, 3, 4 and 7 become the ranges 2–4 and 7–7.
    for (int row = 0; row <= count(); ++row) {
        const bool keep = row < count() && selected.contains(item(row)->text());
        if (keep && runStart < 0)
            runStart = row;
        if (!keep && runStart >= 0) {
            selection.select(model()->index(runStart, 0), model()->index(row - 1, 0));
            runStart = -1;
        }
        if (row < count() && item(row)->text() == anchor)
            selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::NoUpdate);
    }
    selectionModel()->select(selection, QItemSelectionModel::Select);
}

std::vector<int> TFileListBox::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.push_back(index.row());
    // Sorted so the comparison with baseline_ does not depend on the order the selection model
    // reports indexes.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TFileListBox::ReportUserChange() {
    std::vector<int> now = SelectedRows();
    if (now == baseline_)
        return;
    // The baseline is updated before OnClick runs, so a report made from inside the handler
    // compares against this change.
    baseline_ = std::move(now);
    RunHandler(this, OnClick);
}

// A click or a drag over several entries is reported once, when the button is released.
void TFileListBox::mouseReleaseEvent(QMouseEvent* event) {
    Guard(this, [&] {
        // The base handler runs first so the selection already reflects this event when compared.
        QListWidget::mouseReleaseEvent(event);
        ReportUserChange();
    });
}

void TFileListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    Guard(this, [&] {
        QListWidget::mouseDoubleClickEvent(event);
        ReportUserChange();
    });
}

void TFileListBox::keyPressEvent(QKeyEvent* event) {
    Guard(this, [&] {
        QListWidget::keyPressEvent(event);
        ReportUserChange();
    });
}

void TFileListBox::SelectNames(const QStringList& names) {
    const QSet<QString> wanted(names.begin(), names.end());
    // One selection of runs of rows, given at once: entry by entry, a folder
    // of hundreds would tell the list's observers hundreds of times.
    QItemSelection selection;
    int first = -1;
    for (int row = 0; row < count(); ++row) {
        if (!wanted.contains(item(row)->text()))
            continue;
        if (first < 0)
            first = row;
        // A row right below the last range extends it instead of adding a new range.
        if (!selection.isEmpty() && selection.last().bottom() == row - 1)
            selection.last() = QItemSelectionRange(selection.last().topLeft(), model()->index(row, 0));
        else
            selection.select(model()->index(row, 0), model()->index(row, 0));
    }
    // ClearAndSelect drops every other selection; names not in the list are ignored, and an empty
    // list clears all.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (first >= 0) {
        // The first one becomes the anchor of a following Shift+click.
        selectionModel()->setCurrentIndex(model()->index(first, 0), QItemSelectionModel::NoUpdate);
        scrollToItem(item(first));
    }
    // Reported like a user change: OnClick fires only if the result differs from the baseline.
    ReportUserChange();
}
