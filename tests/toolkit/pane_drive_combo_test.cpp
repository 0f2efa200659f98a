// The drive list linked to the folder list: current drive, remembered folders,
// drives that cannot be entered.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTest>

#include "tests/toolkit/pane_tree.h"
#include "toolkit/application.h"
#include "toolkit/directory_list_box.h"
#include "toolkit/drive_combo_box.h"
#include "toolkit/file_list_box.h"
#include "toolkit/folder_glyphs.h"

namespace {

// "/" and a temporary folder standing in for a USB stick's mount point.
class DriveComboTest : public ::testing::Test {
protected:
    // Two drives: the root, and a removable one mounted at the tree's usb folder. The folder list
    // starts in home/photos, under the root mount. OnChange is set last, so the changes made
    // during setup aren't counted.
    void SetUp() override {
        tree.Folder("home/photos");
        tree.Folder("usb/pictures/2004");
        combo = std::make_unique<TDriveComboBox>(
            std::vector<TDrive>{{"/", TDriveType::Fixed, "/ [system]"},
                                {tree.Path("usb"), TDriveType::Removable, tree.Path("usb") + " [stick]"}});
        list.SetFileList(&files);
        list.SetCurrentFolder(tree.Path("home/photos"));
        combo->SetDirList(&list);
        list.OnChange = [this] { ++changes; };
    }
    // Row indices of the drives, in the order given to the constructor.
    static constexpr int Root = 0;
    static constexpr int Stick = 1;

    TPaneTree tree;
    TDirectoryListBox list;
    TFileListBox files;
    std::unique_ptr<TDriveComboBox> combo;
    int changes = 0;
};

TEST_F(DriveComboTest, CurrentDriveIsTheMountHoldingTheFolder) {
    EXPECT_EQ(combo->CurrentDrive(), Root);
    EXPECT_EQ(combo->currentIndex(), Root);
    // usb/pictures also lies under /, yet the stick is chosen, so the more specific mount point
    // wins.
    list.SetCurrentFolder(tree.Path("usb/pictures"));
    EXPECT_EQ(combo->CurrentDrive(), Stick);
    EXPECT_EQ(combo->currentText(), tree.Path("usb") + " [stick]");
    list.SetCurrentFolder(tree.Root());
    EXPECT_EQ(combo->CurrentDrive(), Root);
}

// Each drive keeps the last folder visited on it. Picking the stick returns to usb/pictures/2004
// and picking the root returns to home, with one OnChange each, and the file list follows the
// folder list.
TEST_F(DriveComboTest, EachDriveRemembersItsLastFolder) {
    list.SetCurrentFolder(tree.Path("usb/pictures/2004"));
    list.SetCurrentFolder(tree.Path("home"));
    changes = 0;
    combo->PickDrive(Stick);
    EXPECT_EQ(list.CurrentFolder(), tree.Path("usb/pictures/2004"));
    combo->PickDrive(Root);
    EXPECT_EQ(list.CurrentFolder(), tree.Path("home"));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(files.Directory(), tree.Path("home"));
}

// Picking the drive that is already current neither moves the folder list nor fires OnChange.
TEST_F(DriveComboTest, PickingTheCurrentDriveDoesNothing) {
    combo->PickDrive(Root);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(list.CurrentFolder(), tree.Path("home/photos"));
}

TEST_F(DriveComboTest, NeverEnteredDriveOpensAtItsMountPoint) {
    combo->PickDrive(Stick);
    EXPECT_EQ(list.CurrentFolder(), tree.Path("usb"));
    EXPECT_EQ(changes, 1);
}

// The stick's remembered folder was deleted, so picking the stick opens it at its mount point
// instead.
TEST_F(DriveComboTest, RememberedFolderGoneFallsBackToTheMountPoint) {
    list.SetCurrentFolder(tree.Path("usb/pictures/2004"));
    list.SetCurrentFolder(tree.Path("home"));
    tree.Remove("usb/pictures");
    combo->PickDrive(Stick);
    EXPECT_EQ(list.CurrentFolder(), tree.Path("usb"));
}

// With the mount point itself gone, the pick is undone: the combo's row goes back to the root and
// nothing fires.
TEST_F(DriveComboTest, DriveThatCannotBeEnteredLeavesEverythingAsItWas) {
    tree.Remove("usb");
    combo->PickDrive(Stick);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(list.CurrentFolder(), tree.Path("home/photos"));
    EXPECT_EQ(combo->CurrentDrive(), Root);
    EXPECT_EQ(combo->currentIndex(), Root);
}

// Arrow keys on the closed combo act at once, without opening the list. Down enters the stick at
// its mount point; up returns to home/photos, the folder the root remembers.
TEST_F(DriveComboTest, PickingWithTheKeyboardInTheClosedList) {
    combo->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(combo.get()));
    QTest::keyClick(combo.get(), Qt::Key_Down);
    EXPECT_EQ(list.CurrentFolder(), tree.Path("usb"));
    EXPECT_EQ(changes, 1);
    QTest::keyClick(combo.get(), Qt::Key_Up);
    EXPECT_EQ(list.CurrentFolder(), tree.Path("home/photos"));
    EXPECT_EQ(changes, 2);
}

// A saved folder that is gone: on the current drive nothing happens; on
// another drive that can be entered, the list goes to that drive.
TEST_F(DriveComboTest, DeletedFolderOnTheSameDriveLeavesTheListWhereItWas) {
    list.SetCurrentFolder(tree.Path("home/gone"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(list.CurrentFolder(), tree.Path("home/photos"));
}

TEST_F(DriveComboTest, DeletedFolderOnAnotherDriveGoesToThatDrivesFolder) {
    // usb/gone doesn't exist, so the list lands on the stick's mount point and the drive list
    // switches with it.
    list.SetCurrentFolder(tree.Path("usb/gone"));
    EXPECT_EQ(list.CurrentFolder(), tree.Path("usb"));
    EXPECT_EQ(combo->CurrentDrive(), Stick);
    EXPECT_EQ(changes, 1);
}

TEST_F(DriveComboTest, ExistingFolderOnAnotherDriveMovesTheDriveList) {
    list.SetCurrentFolder(tree.Path("usb/pictures"));
    EXPECT_EQ(list.CurrentFolder(), tree.Path("usb/pictures"));
    EXPECT_EQ(combo->CurrentDrive(), Stick);
    // Entering an existing folder on the stick also records it as that drive's remembered folder.
    EXPECT_EQ(combo->RememberedFolder(Stick), tree.Path("usb/pictures"));
    EXPECT_EQ(changes, 1);
}

// Paints the root's entry with the combo's own delegate into a white strip, then looks for
// non-white pixels column by column. Columns 0 and 1 are blank and the glyph starts at column 2.
// The 4 columns after a glyph DriveGlyphWidth wide are blank, and text appears after them.
TEST_F(DriveComboTest, EntriesDrawGlyphTwoPixelsInAndTextFourPixelsRight) {
    QImage image(200, 17, QImage::Format_RGB32);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.initFrom(combo.get());
    option.rect = image.rect();
    option.palette.setColor(QPalette::Base, Qt::white);
    option.palette.setColor(QPalette::Text, Qt::black);
    option.font = combo->font();
    option.fontMetrics = QFontMetrics(option.font);
    {
        QPainter painter(&image);
        combo->view()->itemDelegate()->paint(&painter, option, combo->model()->index(Root, 0));
    }
    // True if any pixel in the columns from "from" up to but not including "to" is not white.
    auto ink = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    return true;
        return false;
    };
    EXPECT_FALSE(ink(0, 2));
    EXPECT_TRUE(ink(2, 3));
    EXPECT_FALSE(ink(2 + DriveGlyphWidth, 2 + DriveGlyphWidth + 4));
    EXPECT_TRUE(ink(2 + DriveGlyphWidth + 4, 60));
}

// A combo built without arguments reads the running system's drives, with / first, and starts with
// no row selected.
TEST(DriveComboBox, ThisSystemsDrivesAreReadAtCreation) {
    TDriveComboBox combo;
    ASSERT_GE(combo.count(), 1);
    EXPECT_EQ(combo.Drives()[0].path, "/");
    EXPECT_EQ(combo.currentIndex(), -1);
}

}  // namespace
