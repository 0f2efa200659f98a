// The folder and file lists follow their folder on disk: entries that come, go
// and are renamed, the user's selection and scroll position kept, no click and
// no change event, bursts coalesced, and a folder that goes left for its parent.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "tests/toolkit/pane_tree.h"
#include "toolkit/directory_list_box.h"
#include "toolkit/file_list_box.h"
#include "toolkit/folder_watch.h"

namespace {

// Generous: what is checked is that the lists follow, not how fast (the
// watch's own pauses keep that under a second).
constexpr int kFollowMs = 5000;

QStringList Entries(const QListWidget& list, int from = 0) {
    QStringList names;
    for (int i = from; i < list.count(); ++i)
        names << list.item(i)->text();
    return names;
}

QStringList SelectedEntries(const TFileListBox& list) {
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        if (list.Selected(i))
            names << list.Item(i);
    return names;
}

class FolderWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"photos/a.jpg", "photos/b.jpg", "photos/c.jpg", "photos/d.jpg", "photos/2004/e.jpg"})
            tree.File(name);
        tree.Folder("photos/Apple");
        tree.Folder("photos/Zoo");
        files.SetMask("*.bmp;*.jpg;*.jpeg");
        folders.SetFileList(&files);
        folders.SetCurrentFolder(tree.Path("photos"));
        folders.OnChange = [this] { ++changes; };
        files.OnClick = [this] { ++clicks; };
        folders.resize(200, 300);
        files.resize(200, 300);
    }

    // The subfolder rows: those after the current folder's row.
    QStringList Subfolders() const { return Entries(folders, folders.currentRow() + 1); }
    bool FilesAre(const QStringList& names) const { return Entries(files) == names; }
    void Rename(const QString& from, const QString& to) const {
        ASSERT_TRUE(QDir().rename(tree.Path(from), tree.Path(to)));
    }

    TPaneTree tree;
    TDirectoryListBox folders;
    TFileListBox files;
    int changes = 0;
    int clicks = 0;
};

TEST_F(FolderWatchTest, FilesThatComeGoAndAreRenamedAreShownKeepingTheSelection) {
    files.item(1)->setSelected(true);  // b.jpg
    files.item(3)->setSelected(true);  // d.jpg
    files.setCurrentRow(3, QItemSelectionModel::NoUpdate);

    tree.File("photos/0.jpg");
    tree.File("photos/notes.txt");
    ASSERT_TRUE(QFile::remove(tree.Path("photos/a.jpg")));
    Rename("photos/d.jpg", "photos/z.jpg");
    Rename("photos/c.jpg", "photos/c.JPEG");
    ASSERT_TRUE(QTest::qWaitFor([&] { return FilesAre({"0.jpg", "b.jpg", "c.JPEG", "z.jpg"}); }, kFollowMs))
        << Entries(files).join(u' ').toStdString();
    // b.jpg is still there and selected; d.jpg is gone under its name.
    EXPECT_EQ(SelectedEntries(files), QStringList{"b.jpg"});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(folders.CurrentFolder(), tree.Path("photos"));

    // The next change the user makes is measured from what is selected now.
    files.SelectNames({"b.jpg"});
    EXPECT_EQ(clicks, 0);
    files.SelectNames({"0.jpg"});
    EXPECT_EQ(clicks, 1);
}

TEST_F(FolderWatchTest, SubfoldersThatComeGoAndAreRenamedAreShownKeepingTheHighlight) {
    ASSERT_EQ(Subfolders(), (QStringList{"2004", "Apple", "Zoo"}));
    const int currentRow = folders.currentRow();
    folders.setCurrentRow(folders.currentRow() + 3);  // Zoo, highlighted by the user

    tree.Folder("photos/banana");
    tree.Folder("photos/.hidden");
    tree.Remove("photos/Apple");
    Rename("photos/2004", "photos/2005");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Entries(folders, currentRow + 1) == QStringList{"2005", "banana", "Zoo"}; },
                                kFollowMs))
        << Entries(folders).join(u' ').toStdString();
    EXPECT_EQ(folders.currentItem()->text(), "Zoo");
    EXPECT_EQ(folders.RowKind(currentRow), TDirectoryListBox::CurrentRow);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(clicks, 0);

    // The highlighted folder goes: the current folder's row is highlighted again.
    tree.Remove("photos/Zoo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return folders.count() == currentRow + 3; }, kFollowMs));
    EXPECT_EQ(folders.currentRow(), currentRow);
}

TEST_F(FolderWatchTest, ScrollPositionsStay) {
    for (int i = 0; i < 300; ++i)
        tree.File(QStringLiteral("photos/p%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
    for (int i = 0; i < 60; ++i)
        tree.Folder(QStringLiteral("photos/f%1").arg(i, 2, 10, QLatin1Char('0')));
    folders.Refresh();
    files.show();
    folders.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&files));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&folders));
    files.verticalScrollBar()->setValue(files.verticalScrollBar()->maximum() / 2);
    folders.verticalScrollBar()->setValue(folders.verticalScrollBar()->maximum() / 2);
    const int fileScroll = files.verticalScrollBar()->value();
    const int folderScroll = folders.verticalScrollBar()->value();
    ASSERT_GT(fileScroll, 0);
    ASSERT_GT(folderScroll, 0);

    tree.File("photos/zz.jpg");
    tree.Folder("photos/zz");
    ASSERT_TRUE(QTest::qWaitFor([&] { return files.item(files.count() - 1)->text() == "zz.jpg"; }, kFollowMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return folders.item(folders.count() - 1)->text() == "zz"; }, kFollowMs));
    EXPECT_EQ(files.verticalScrollBar()->value(), fileScroll);
    EXPECT_EQ(folders.verticalScrollBar()->value(), folderScroll);
}

TEST_F(FolderWatchTest, FolderThatGoesIsLeftForItsNearestParent) {
    tree.Folder("photos/2004/summer/beach");
    folders.SetCurrentFolder(tree.Path("photos/2004/summer/beach"));
    changes = 0;
    tree.Remove("photos/2004/summer");
    ASSERT_TRUE(QTest::qWaitFor([&] { return folders.CurrentFolder() == tree.Path("photos/2004"); }, kFollowMs));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(files.Directory(), tree.Path("photos/2004"));
    EXPECT_EQ(Entries(files), QStringList{"e.jpg"});
    EXPECT_EQ(folders.item(folders.currentRow())->text(), "2004");

    // A folder above the shown one renamed: the shown path is gone too.
    Rename("photos", "pictures");
    ASSERT_TRUE(QTest::qWaitFor([&] { return folders.CurrentFolder() == tree.Root(); }, kFollowMs));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(Subfolders(), QStringList{"pictures"});

    // Still followed from there.
    tree.Folder("new");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Subfolders() == QStringList{"new", "pictures"}; }, kFollowMs));
}

TEST_F(FolderWatchTest, FolderDeletedAndMadeAgainIsStillFollowed) {
    folders.SetCurrentFolder(tree.Path("photos/2004"));
    // Made again before the watch could tell: the folder is there, so the
    // lists stay in it and show what it holds now, and follow it from there.
    tree.Remove("photos/2004");
    tree.File("photos/2004/new.jpg");
    ASSERT_TRUE(QTest::qWaitFor([&] { return FilesAre({"new.jpg"}); }, kFollowMs));
    EXPECT_EQ(folders.CurrentFolder(), tree.Path("photos/2004"));
    tree.File("photos/2004/newer.jpg");
    EXPECT_TRUE(QTest::qWaitFor([&] { return FilesAre({"new.jpg", "newer.jpg"}); }, kFollowMs));

    // Gone long enough to be seen gone: the lists leave for the parent, and a
    // folder made again under the old name shows there.
    tree.Remove("photos/2004");
    ASSERT_TRUE(QTest::qWaitFor([&] { return folders.CurrentFolder() == tree.Path("photos"); }, kFollowMs));
    tree.Folder("photos/2004");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Subfolders().contains(QStringLiteral("2004")); }, kFollowMs));
}

// Two thousand files arriving over about a second, as a copy from a camera
// card does, with the event loop running between them.
TEST_F(FolderWatchTest, BurstOfNewFilesIsCoalesced) {
    QSignalSpy refreshes(&folders, &TDirectoryListBox::refreshed);
    QElapsedTimer clock;
    clock.start();
    constexpr int kFiles = 2000;
    for (int i = 0; i < kFiles; ++i) {
        tree.File(QStringLiteral("photos/burst%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        if (i % 50 == 49)
            QTest::qWait(25);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return files.count() == kFiles + 4; }, kFollowMs + int(clock.elapsed())));
    QTest::qWait(int(TFolderWatch::MaxPause.count()) + 200);
    // Runs are at least the shortest pause apart.
    const qint64 elapsed = clock.elapsed();
    RecordProperty("refreshes", int(refreshes.count()));
    RecordProperty("milliseconds", int(elapsed));
    EXPECT_LE(refreshes.count(), elapsed / TFolderWatch::MinPause.count() + 1) << elapsed << " ms";
    EXPECT_GE(refreshes.count(), 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(changes, 0);
}

}  // namespace
