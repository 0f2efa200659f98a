// What a screen reader hears of the main window, its thumbnails and picture
// windows, walked through Qt's accessibility interface.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolButton>
#include <vector>

#include "browser/frm_main.h"
#include "browser/picture_window.h"
#include "tests/browser/strip_fixture.h"
#include "tests/support/screen_reader.h"
#include "toolkit/directory_list_box.h"
#include "toolkit/drive_combo_box.h"
#include "toolkit/file_list_box.h"
#include "toolkit/image.h"

namespace {

const QString kStripHint = QStringLiteral("画像をクリックすると、別ウィンドウに大きく表示されます");

// Roles a screen reader stops at and names to the user.
bool Announced(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Window:
    case QAccessible::Dialog:
    case QAccessible::MenuItem:
    case QAccessible::Button:
    case QAccessible::Pane:
    case QAccessible::ComboBox:
    case QAccessible::List:
    case QAccessible::ListItem:
    case QAccessible::EditableText:
    case QAccessible::StatusBar:
    case QAccessible::Graphic:
    case QAccessible::Slider:
        return true;
    default:
        return false;
    }
}

std::string Describe(const std::vector<SpokenElement>& walk) {
    std::string text;
    for (const SpokenElement& element : walk)
        text += std::to_string(element.role) + " [" + element.name.toStdString() + "] [" +
                element.description.toStdString() + "]\n";
    return text;
}

}  // namespace

class ScreenReaderTest : public StripFixture {};

TEST_F(ScreenReaderTest, WalkingTheMainWindowHearsTheJapaneseNames) {
    WriteBmps(2);
    StartInFolder();
    SelectRange(0, 1);
    const std::vector<SpokenElement> walk = WalkAccessible(frmMain);

    struct Row {
        QObject* element;
        QAccessible::Role role;
        QString name;
        QString description;
    };
    const QString driveHint = QStringLiteral("画像のあるドライブを指定します");
    const QString folderHint = QStringLiteral("画像のあるディレクトリを指定します");
    const QString pathHint = QStringLiteral("現在のフォルダを表示します");
    const QString fileHint = QStringLiteral("選択した画像をサムネイル表示します");
    const Row rows[] = {
        {frmMain, QAccessible::Window, QStringLiteral("クインブリ"), {}},
        {frmMain->tlbMain, QAccessible::ToolBar, {}, {}},
        {frmMain->tlbMainEnd, QAccessible::Button, QStringLiteral("終了"), QStringLiteral("終了")},
        {frmMain->ToolButton2, QAccessible::Separator, {}, {}},
        {frmMain->tlbMainOpen, QAccessible::Button, QStringLiteral("すべて開く"), QStringLiteral("すべて開く")},
        {frmMain->tlbMainClose, QAccessible::Button, QStringLiteral("すべて閉じる"), QStringLiteral("すべて閉じる")},
        {frmMain->tlbMainSlide, QAccessible::Button, QStringLiteral("開く"), QStringLiteral("開く")},
        {frmMain->pnlTree, QAccessible::Pane, QStringLiteral("ドライブとフォルダ"), {}},
        {frmMain->pnlDrv, QAccessible::Pane, QStringLiteral("ドライブ"), {}},
        // On Linux Qt names a combo box by the entry it shows.
        {frmMain->cboDrv, QAccessible::ComboBox, frmMain->cboDrv->currentText(), driveHint},
        {frmMain->trvDir, QAccessible::List, folderHint, folderHint},
        {frmMain->pnlList, QAccessible::Pane, QStringLiteral("画像ファイル"), {}},
        {frmMain->pnlPath, QAccessible::Pane, QStringLiteral("現在のフォルダ"), {}},
        {frmMain->txtPath, QAccessible::EditableText, pathHint, pathHint},
        {frmMain->lstFile, QAccessible::List, fileHint, fileHint},
        {frmMain->scbGrh, QAccessible::Client, QStringLiteral("サムネイル"), kStripHint},
        {frmMain->stbMain, QAccessible::StatusBar, QStringLiteral("2 個の画像ファイルを選択"), {}},
        {frmMain->imgThumb[0], QAccessible::Graphic, QStringLiteral("p000.bmp"), PathOf("p000.bmp")},
        {frmMain->imgThumb[1], QAccessible::Graphic, QStringLiteral("p001.bmp"), PathOf("p001.bmp")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.element->objectName().toStdString() + " " + row.name.toStdString());
        const SpokenElement heard = Reached(walk, row.element);
        EXPECT_EQ(heard.role, row.role);
        EXPECT_EQ(heard.name, row.name);
        EXPECT_EQ(heard.description, row.description);
    }

    // Nothing a screen reader stops at is left without a name: the menus, the
    // list rows and everything in the table above. (The drive list's pop-up
    // is Qt's own part of the combo box.)
    for (const SpokenElement& element : walk) {
        if (Announced(element.role) && element.object != frmMain->cboDrv->view()) {
            EXPECT_FALSE(element.name.isEmpty()) << Describe(walk);
        }
    }
    const QStringList names = Names(walk);
    EXPECT_TRUE(names.contains(QStringLiteral("p000.bmp")));  // a file list row
}

TEST_F(ScreenReaderTest, ThumbnailsCarryFileNameAndPathAndFollowEachRebuild) {
    WriteBmps(3);
    StartInFolder();
    SelectRange(0, 1);
    ClickEntry(2);  // the strip is rebuilt with the third file alone
    ASSERT_EQ(frmMain->intThumbCount, 1);

    const std::vector<SpokenElement> walk = WalkAccessible(frmMain);
    std::vector<SpokenElement> thumbnails;
    for (const SpokenElement& element : walk)
        if (element.role == QAccessible::Graphic)
            thumbnails.push_back(element);
    ASSERT_EQ(thumbnails.size(), 1u) << Describe(walk);
    EXPECT_EQ(thumbnails[0].object, frmMain->imgThumb[0]);
    EXPECT_EQ(thumbnails[0].name, QStringLiteral("p002.bmp"));
    EXPECT_EQ(thumbnails[0].description, PathOf("p002.bmp"));
}

// A user who cannot point opens a thumbnail through the screen reader; the
// picture window and its picture are named by the caption, exactly as the
// file is named (Qt would take "[*]" in a title for its modified mark).
TEST_F(ScreenReaderTest, PressedThumbnailOpensAPictureWindowNamedByItsCaption) {
    const QString name = QStringLiteral("写真[*]1.bmp");
    WriteBmp(name, Solid(8, 6, qRgb(10, 20, 30)));
    StartInFolder();
    ClickEntry(0);
    ASSERT_EQ(frmMain->intThumbCount, 1);

    QAccessibleInterface* thumbnail = QAccessible::queryAccessibleInterface(frmMain->imgThumb[0]);
    ASSERT_NE(thumbnail->actionInterface(), nullptr);
    thumbnail->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(frmMain->intViewCount, 1);

    auto* window = dynamic_cast<TPictureWindow*>(frmMain->frmView[0]);
    ASSERT_NE(window, nullptr);
    const std::vector<SpokenElement> walk = WalkAccessible(window);
    const SpokenElement heardWindow = Reached(walk, window);
    EXPECT_EQ(heardWindow.role, QAccessible::Window);
    EXPECT_EQ(heardWindow.name, PathOf(name));
    const SpokenElement picture = Reached(walk, window->Box());
    EXPECT_EQ(picture.role, QAccessible::Graphic);
    EXPECT_EQ(picture.name, PathOf(name));
}

// The status bar is named by the message it shows at the time.
TEST_F(ScreenReaderTest, StatusBarIsNamedByItsMessage) {
    WriteBmps(3);
    StartInFolder();
    SelectRange(0, 2);
    EXPECT_EQ(Speak(frmMain->stbMain).name, QStringLiteral("3 個の画像ファイルを選択"));
    EnterFolder(QDir::rootPath());
    EXPECT_EQ(Speak(frmMain->stbMain).name, QStringLiteral("0 個の画像ファイルを選択"));
}
