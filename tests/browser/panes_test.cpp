// The drive, folder and file panes in the main window: links, start folder,
// the change handler and the click handler.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

#include "browser/frm_main.h"
#include "tests/support/app_fixture.h"
#include "tests/support/counted_handler.h"
#include "tests/toolkit/pane_tree.h"
#include "toolkit/directory_list_box.h"
#include "toolkit/drive_combo_box.h"
#include "toolkit/file_list_box.h"

namespace {

// The status text the tests expect whenever the file list has just been re-read with nothing
// selected, for example after entering another folder or an empty one.
const QString NoneSelected = QStringLiteral("0 個の画像ファイルを選択");

// Builds a small tree of picture and other files under TPaneTree, then starts the program with its
// working directory set to photos, so the panes begin there.
class PanesTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The names mix extension cases, a GIF and a dot-file, plus a file one folder down in
        // 2004. Under the mask "*.bmp;*.jpg;*.jpeg" only a.Bmp, b.JPEG and PHOTO.JPG are expected;
        // .hidden.jpg stays out although it ends in .jpg.
        for (const char* name : {"PHOTO.JPG", "a.Bmp", "b.JPEG", "c.gif", ".hidden.jpg", "2004/d.jpg"})
            tree.File(QStringLiteral("photos/") + name);
        // A folder named like a picture must not appear among the file entries.
        tree.Folder("photos/x.jpg");
        // A folder with no files at all, used for the empty-list test and as a start folder on
        // restart.
        tree.Folder("empty");
        // The program starts in the folder it was started from.
        const QString saved = QDir::currentPath();
        // The working directory is changed only around StartProgram and then restored, so only the
        // program's start sees it; the tests themselves use absolute paths from tree.
        QDir::setCurrent(tree.Path("photos"));
        StartProgram();
        QDir::setCurrent(saved);
        // Clicks go to positions taken from visualItemRect, so the window has to be shown and
        // exposed first.
        frmMain->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frmMain));
    }

    // Starts the program again in folder, with STATE.INI holding state.
    void RestartIn(const QString& folder, const QByteArray& state) {
        // The program is stopped before STATE.INI is written, so the next start reads this state.
        // A failed ASSERT here only returns from RestartIn, not from the calling test.
        StopProgram();
        QFile file(ProgramDir() + "STATE.INI");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(state);
        file.close();
        const QString saved = QDir::currentPath();
        QDir::setCurrent(folder);
        StartProgram();
        QDir::setCurrent(saved);
    }

    // Reads entries in display order, because the tests compare whole lists. The expected order
    // a.Bmp, b.JPEG, PHOTO.JPG shows the list sorts without regard to case.
    static QStringList Entries() {
        QStringList names;
        for (int i = 0; i < frmMain->lstFile->count(); ++i)
            names << frmMain->lstFile->Item(i);
        return names;
    }
    // Gives -1 when no folder row has that text; the last test uses this to check that a removed
    // folder is gone.
    static int RowOf(const QString& name) {
        for (int i = 0; i < frmMain->trvDir->count(); ++i)
            if (frmMain->trvDir->item(i)->text() == name)
                return i;
        return -1;
    }
    // Mouse events are sent to the viewport, which is where the list receives them; the row has to
    // exist.
    static void DoubleClickFolderRow(int row) {
        QListWidget* list = frmMain->trvDir;
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    // With Qt::ShiftModifier, the click extends the selection from the previous click, so 0 then
    // Shift+2 selects rows 0 to 2.
    static void ClickFile(int row, Qt::KeyboardModifiers modifiers = {}) {
        QListWidget* list = frmMain->lstFile;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(list->item(row)).center());
    }
    // currentMessage returns what showMessage last set, which lets the tests plant a marker and
    // see whether the program replaces it.
    static QString StatusText() { return frmMain->stbMain->currentMessage(); }

    TPaneTree tree;
};

// The drive combo feeds the folder list, which feeds the file list. The drive combo points at the
// drive holding the start folder, and the file list allows Shift and Ctrl selection.
TEST_F(PanesTest, ListsAreLinkedAndStartInTheProcessFolder) {
    EXPECT_EQ(frmMain->cboDrv->DirList(), frmMain->trvDir);
    EXPECT_EQ(frmMain->trvDir->FileList(), frmMain->lstFile);
    EXPECT_EQ(frmMain->lstFile->Mask(), "*.bmp;*.jpg;*.jpeg");
    EXPECT_EQ(frmMain->trvDir->CurrentFolder(), tree.Path("photos"));
    EXPECT_GE(frmMain->cboDrv->currentIndex(), 0);
    EXPECT_EQ(frmMain->cboDrv->CurrentDrive(), frmMain->cboDrv->DriveIndexOf(tree.Path("photos")));
    EXPECT_EQ(Entries(), (QStringList{"a.Bmp", "b.JPEG", "PHOTO.JPG"}));
    EXPECT_EQ(frmMain->lstFile->selectionMode(), QAbstractItemView::ExtendedSelection);
}

TEST_F(PanesTest, EnteringAnotherFolderEmptiesTheSelectionAndResetsTheStatusText) {
    int clicks = 0;
    // clicks is expected to go up by one for each OnClick call while counted exists; the checks
    // below rely on this.
    const TCountedHandler counted(frmMain->lstFile->OnClick, clicks);
    ClickFile(0);
    ClickFile(2, Qt::ShiftModifier);
    EXPECT_EQ(clicks, 2);
    // Each click rebuilt the strip from the selection.
    const int thumbs = frmMain->intThumbCount;
    EXPECT_EQ(thumbs, 3);
    // A planted message, so the check after the folder change shows it was replaced.
    frmMain->stbMain->showMessage("3 selected");

    DoubleClickFolderRow(RowOf("2004"));
    EXPECT_EQ(frmMain->txtPath->text(), tree.Path("photos/2004"));
    EXPECT_EQ(StatusText(), NoneSelected);
    EXPECT_EQ(Entries(), QStringList{"d.jpg"});
    EXPECT_TRUE(frmMain->lstFile->selectedItems().isEmpty());
    EXPECT_EQ(clicks, 2);  // a re-read is no click
    // An unchanged intThumbCount shows the strip was not rebuilt from the now empty selection.
    EXPECT_EQ(frmMain->intThumbCount, thumbs);
}

TEST_F(PanesTest, FolderWithoutPicturesShowsAnEmptyList) {
    // Setting the folder from code updates the path box and status text just as a double-click
    // does.
    frmMain->trvDir->SetCurrentFolder(tree.Path("empty"));
    EXPECT_EQ(frmMain->lstFile->count(), 0);
    EXPECT_EQ(StatusText(), NoneSelected);
    EXPECT_EQ(frmMain->txtPath->text(), tree.Path("empty"));
}

TEST_F(PanesTest, OpeningTheCurrentRowChangesNothingAndFiresNothing) {
    frmMain->txtPath->setText("untouched");
    frmMain->stbMain->showMessage("untouched");
    // The click sets the status text, so the marker is planted again afterwards; only the
    // double-click could then change it.
    ClickFile(1);
    frmMain->stbMain->showMessage("untouched");
    DoubleClickFolderRow(frmMain->trvDir->currentRow());
    EXPECT_EQ(frmMain->txtPath->text(), "untouched");
    EXPECT_EQ(StatusText(), "untouched");
    EXPECT_TRUE(frmMain->lstFile->Selected(1));
}

TEST_F(PanesTest, OpeningTheRootRowShowsRootAsCurrentRow) {
    DoubleClickFolderRow(0);
    EXPECT_EQ(frmMain->trvDir->CurrentFolder(), "/");
    EXPECT_EQ(frmMain->txtPath->text(), "/");
    EXPECT_EQ(frmMain->trvDir->currentRow(), 0);
    // Guards that row 1 exists before its glyph position is read.
    ASSERT_GT(frmMain->trvDir->count(), 1);
    EXPECT_EQ(frmMain->trvDir->GlyphLeft(1), 10);
}

TEST_F(PanesTest, DeletedFolderLeavesThePanesWhereTheyWere) {
    frmMain->txtPath->setText("untouched");
    // A path that does not exist leaves the folder pane at photos and the path box unchanged.
    frmMain->trvDir->SetCurrentFolder(tree.Path("photos/gone"));
    EXPECT_EQ(frmMain->trvDir->CurrentFolder(), tree.Path("photos"));
    EXPECT_EQ(frmMain->txtPath->text(), "untouched");
}

TEST_F(PanesTest, SavedFolderThatIsGoneLeavesTheStartFolder) {
    // The saved folder goes in the DIRECTORY key of the [DIRECTORY] section; encodeName gives the
    // path's local 8-bit form. Since that folder is missing, the program stays in the folder it
    // was started from.
    RestartIn(tree.Path("photos/2004"), "[DIRECTORY]\nDIRECTORY=" + QFile::encodeName(tree.Path("photos/gone")) + "\n");
    EXPECT_EQ(frmMain->trvDir->CurrentFolder(), tree.Path("photos/2004"));
    EXPECT_EQ(Entries(), QStringList{"d.jpg"});
    EXPECT_EQ(frmMain->txtPath->text(), tree.Path("photos/2004"));
}

TEST_F(PanesTest, SavedFolderIsEnteredAtStartUp) {
    // Here the saved folder exists and wins over the start folder, "empty".
    RestartIn(tree.Path("empty"), "[DIRECTORY]\nDIRECTORY=" + QFile::encodeName(tree.Path("photos/2004")) + "\n");
    EXPECT_EQ(frmMain->trvDir->CurrentFolder(), tree.Path("photos/2004"));
    EXPECT_EQ(Entries(), QStringList{"d.jpg"});
    EXPECT_EQ(frmMain->txtPath->text(), tree.Path("photos/2004"));
}

// A file copied into the shown folder (from a file manager, a camera import) is
// listed by itself; the program changed the list, so the strip built from the
// user's selection stays as it is.
TEST_F(PanesTest, FileCopiedIntoTheShownFolderIsListedWithoutRebuildingTheStrip) {
    int clicks = 0;
    const TCountedHandler counted(frmMain->lstFile->OnClick, clicks);
    ClickFile(0);
    ClickFile(2, Qt::ShiftModifier);
    ASSERT_EQ(frmMain->intThumbCount, 3);
    const TImage* first = frmMain->imgThumb[0];
    const QString status = StatusText();

    tree.File("photos/new.jpg");
    // qWaitFor keeps processing events for up to 5 s, which gives the program time to notice the
    // new file and re-read the list.
    ASSERT_TRUE(QTest::qWaitFor([] { return Entries().contains("new.jpg"); }, 5000));
    EXPECT_EQ(Entries(), (QStringList{"a.Bmp", "b.JPEG", "new.jpg", "PHOTO.JPG"}));
    // After the re-read, the three earlier entries are still selected and new.jpg is not.
    QStringList selected;
    for (int i = 0; i < frmMain->lstFile->count(); ++i)
        if (frmMain->lstFile->Selected(i))
            selected << frmMain->lstFile->Item(i);
    EXPECT_EQ(selected, (QStringList{"a.Bmp", "b.JPEG", "PHOTO.JPG"}));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(frmMain->intThumbCount, 3);
    // The same pointer shows the first thumbnail box was kept, not replaced.
    EXPECT_EQ(frmMain->imgThumb[0], first);
    EXPECT_EQ(StatusText(), status);
    EXPECT_EQ(frmMain->txtPath->text(), tree.Path("photos"));
}

TEST_F(PanesTest, ShownFolderThatGoesIsLeftForItsParent) {
    DoubleClickFolderRow(RowOf("2004"));
    ASSERT_EQ(frmMain->txtPath->text(), tree.Path("photos/2004"));
    frmMain->stbMain->showMessage("1 selected");
    tree.Remove("photos/2004");
    // Once the shown folder is removed, the program moves to its parent within 5 s, resets the
    // status text, lists the parent's files and drops the 2004 row.
    ASSERT_TRUE(QTest::qWaitFor([this] { return frmMain->trvDir->CurrentFolder() == tree.Path("photos"); }, 5000));
    EXPECT_EQ(frmMain->txtPath->text(), tree.Path("photos"));
    EXPECT_EQ(StatusText(), NoneSelected);
    EXPECT_EQ(Entries(), (QStringList{"a.Bmp", "b.JPEG", "PHOTO.JPG"}));
    EXPECT_EQ(RowOf("2004"), -1);
}

}  // namespace
