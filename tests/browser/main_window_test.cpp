// The main window: layout at the design size and after resizes, the splitter,
// menus, toolbar, shortcuts and the minimum size.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "about/frm_about.h"
#include "browser/frm_main.h"
#include "resources/glyphs.h"
#include "slideshow/frm_slide.h"
#include "tests/support/app_fixture.h"
#include "tests/support/counted_handler.h"
#include "tests/support/screenshots.h"
#include "toolkit/application.h"
#include "toolkit/splitter.h"

namespace {

// Starts the program and shows the main window before every test, so each test begins with a new
// frmMain.
class MainWindowTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        StartProgram();
        frmMain->show();
    }

    // The client area sits just below the menu bar, so vertical bounds in the layout tests are
    // offset by this height.
    static int MenuHeight() { return frmMain->mnuMain->height(); }

    // Sizes the window so that the area below the menu bar is width x height.
    // The window's frame and menu bar make the design client size 392 x 254
    // smaller than the minimum outer size allows here, so the layout tests lift it.
    static void SetClientSize(int width, int height) {
        frmMain->SetMinimumOuterSize(0, 0);
        // QWidget::resize sets the size inside the frame, so only the menu bar's height is added
        // to reach the client height.
        frmMain->resize(width, height + MenuHeight());
    }

    // Geometry is in the parent's coordinates, which is what the bounds tables below give.
    static QRect Bounds(const QWidget* widget) { return widget->geometry(); }
};

// Presses the left button on the splitter, moves the pointer dx pixels and,
// unless told otherwise, releases it there.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
    // A move event carries no button of its own, only the buttons held; press and release carry
    // the left button. The global point is mapped from the local one so that both agree.
    QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// All three act at x = 2 on the 4-pixel-wide splitter, 10 pixels down, so dx is measured from the
// same starting point.
void PressSplitter() { SendMouse(frmMain->splMain, QEvent::MouseButtonPress, {2, 10}, Qt::LeftButton); }
void MoveSplitter(int dx) { SendMouse(frmMain->splMain, QEvent::MouseMove, {2 + dx, 10}, Qt::LeftButton); }
// The release reports no buttons still held, as a real release would.
void ReleaseSplitter(int dx) { SendMouse(frmMain->splMain, QEvent::MouseButtonRelease, {2 + dx, 10}, Qt::NoButton); }

// A full press, move and release by dx; the panes take the new width at the release.
void DragSplitter(int dx) {
    PressSplitter();
    MoveSplitter(dx);
    ReleaseSplitter(dx);
}

// At client size 392 x 254, each element has its designed parent, bounds and visibility.
// Vertically, the toolbar is 26 high, the pane row runs from 26 to 80, the strip from 80 to 232,
// and the status bar fills the last 22.
TEST_F(MainWindowTest, ElementsHaveTheirBoundsAtTheDesignSize) {
    SetClientSize(392, 254);
    EXPECT_EQ(Bounds(frmMain->mnuMain), QRect(0, 0, 392, MenuHeight()));
    EXPECT_EQ(Bounds(frmMain->ClientArea), QRect(0, MenuHeight(), 392, 254));
    struct Row {
        const char* name;
        QWidget* element;
        QWidget* parent;
        QRect bounds;
    };
    // Across the pane row, the tree is 169 wide, the splitter 4 and the list 219: 169 + 4 + 219 =
    // 392.
    const Row rows[] = {
        {"tlbMain", frmMain->tlbMain, frmMain->ClientArea, {0, 0, 392, 26}},
        {"pnlTree", frmMain->pnlTree, frmMain->ClientArea, {0, 26, 169, 54}},
        {"pnlDrv", frmMain->pnlDrv, frmMain->pnlTree, {0, 0, 169, 23}},
        {"cboDrv", frmMain->cboDrv, frmMain->pnlDrv, {0, 2, 169, 19}},
        {"trvDir", frmMain->trvDir, frmMain->pnlTree, {0, 23, 169, 31}},
        {"splMain", frmMain->splMain, frmMain->ClientArea, {169, 26, 4, 54}},
        {"pnlList", frmMain->pnlList, frmMain->ClientArea, {173, 26, 219, 54}},
        {"pnlPath", frmMain->pnlPath, frmMain->pnlList, {0, 0, 219, 22}},
        {"txtPath", frmMain->txtPath, frmMain->pnlPath, {0, 1, 219, 21}},
        {"lstFile", frmMain->lstFile, frmMain->pnlList, {0, 22, 219, 32}},
        {"scbGrh", frmMain->scbGrh, frmMain->ClientArea, {0, 80, 392, 152}},
        {"stbMain", frmMain->stbMain, frmMain->ClientArea, {0, 232, 392, 22}},
        {"tlbMainEnd", frmMain->tlbMainEnd, frmMain->tlbMain, {0, 2, 23, 22}},
        {"ToolButton2", frmMain->ToolButton2, frmMain->tlbMain, {23, 2, 8, 22}},
        {"tlbMainOpen", frmMain->tlbMainOpen, frmMain->tlbMain, {31, 2, 23, 22}},
        {"tlbMainClose", frmMain->tlbMainClose, frmMain->tlbMain, {54, 2, 23, 22}},
        {"ToolButton1", frmMain->ToolButton1, frmMain->tlbMain, {77, 2, 8, 22}},
        {"tlbMainSlide", frmMain->tlbMainSlide, frmMain->tlbMain, {85, 2, 23, 22}},
    };
    // Bounds are only meaningful relative to the parent, so the parent is checked alongside them.
    for (const Row& row : rows) {
        EXPECT_EQ(row.element->parentWidget(), row.parent) << row.name;
        EXPECT_EQ(Bounds(row.element), row.bounds) << row.name;
        EXPECT_TRUE(row.element->isVisible()) << row.name;
    }
}

// Extra height goes to the pane row only, extra width to the file pane only;
// the drive list and the path box always span their panes.
TEST_F(MainWindowTest, ExtraSizeGoesToThePaneRowAndTheFilePane) {
    // The list ends back at the design size, so shrinking must undo every earlier growth exactly.
    const QSize sizes[] = {{392, 254}, {800, 254}, {392, 600}, {1000, 700}, {500, 300}, {392, 254}};
    for (const QSize size : sizes) {
        SetClientSize(size.width(), size.height());
        // dw and dh are the growth over the design size. At 800 x 254, dw = 408, so the file pane
        // is 219 + 408 = 627 wide, and every height keeps its design value.
        const int dw = size.width() - 392;
        const int dh = size.height() - 254;
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        EXPECT_EQ(Bounds(frmMain->tlbMain), QRect(0, 0, size.width(), 26));
        EXPECT_EQ(Bounds(frmMain->pnlTree), QRect(0, 26, 169, 54 + dh));
        EXPECT_EQ(Bounds(frmMain->splMain), QRect(169, 26, 4, 54 + dh));
        EXPECT_EQ(Bounds(frmMain->pnlList), QRect(173, 26, 219 + dw, 54 + dh));
        EXPECT_EQ(Bounds(frmMain->trvDir), QRect(0, 23, 169, 31 + dh));
        EXPECT_EQ(Bounds(frmMain->lstFile), QRect(0, 22, 219 + dw, 32 + dh));
        // The strip and the status bar keep their heights and are pushed down by dh. At 392 x 600,
        // dh = 346, so the strip starts at 80 + 346 = 426.
        EXPECT_EQ(Bounds(frmMain->scbGrh), QRect(0, 80 + dh, size.width(), 152));
        EXPECT_EQ(Bounds(frmMain->stbMain), QRect(0, 232 + dh, size.width(), 22));
        EXPECT_EQ(Bounds(frmMain->cboDrv), QRect(0, 2, 169, 19));
        EXPECT_EQ(Bounds(frmMain->txtPath), QRect(0, 1, 219 + dw, 21));
    }
}

// A size below 400 x 300 leaves the window at 400 x 300, whether it is set with SetBounds,
// SetWidth or SetHeight. A larger size is taken. Sizes set while the window is hidden survive
// showing it.
TEST_F(MainWindowTest, DesignOuterSizeAndMinimumHoldForProgramAndUser) {
    EXPECT_EQ(frmMain->Width(), 400);
    EXPECT_EQ(frmMain->Height(), 300);
    EXPECT_EQ(frmMain->Left(), 0);
    EXPECT_EQ(frmMain->Top(), 0);
    // Bounds the program sets.
    frmMain->SetBounds(10, 20, 120, 90);
    EXPECT_EQ(frmMain->Width(), 400);
    EXPECT_EQ(frmMain->Height(), 300);
    frmMain->SetWidth(399);
    frmMain->SetHeight(299);
    EXPECT_EQ(frmMain->Width(), 400);
    EXPECT_EQ(frmMain->Height(), 300);
    frmMain->SetBounds(0, 0, 640, 480);
    EXPECT_EQ(frmMain->Width(), 640);
    EXPECT_EQ(frmMain->Height(), 480);
    // Also while hidden, as when the state file is read, and after showing.
    frmMain->hide();
    frmMain->SetBounds(5, 6, 401, 301);
    EXPECT_EQ(QRect(frmMain->Left(), frmMain->Top(), frmMain->Width(), frmMain->Height()), QRect(5, 6, 401, 301));
    frmMain->show();
    EXPECT_EQ(QRect(frmMain->Left(), frmMain->Top(), frmMain->Width(), frmMain->Height()), QRect(5, 6, 401, 301));
    // The user's resizing: the window system is told the limit and keeps to it.
    const QSize frame = frmMain->frameGeometry().size() - frmMain->geometry().size();
    EXPECT_EQ(frmMain->windowHandle()->minimumSize(), QSize(400, 300) - frame);
    // This resize goes through the window handle rather than the widget, as a user's drag would.
    // The events are then processed so that the widget sees the outcome.
    frmMain->windowHandle()->resize(50, 40);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_GE(frmMain->Width(), 400);
    EXPECT_GE(frmMain->Height(), 300);
    // A widget-level resize below the minimum is clamped at once, with no events processed.
    frmMain->resize(1, 1);
    EXPECT_EQ(frmMain->Width(), 400);
    EXPECT_EQ(frmMain->Height(), 300);
    // Even at the minimum, the fixed bands keep their sizes.
    EXPECT_EQ(frmMain->scbGrh->height(), 152);
    EXPECT_EQ(frmMain->stbMain->height(), 22);
    EXPECT_EQ(frmMain->txtPath->width(), frmMain->pnlPath->width());
}

// While the drag is in progress, only a separate line widget follows the pointer. The panes, and
// the OnMoved count, change only at the release.
TEST_F(MainWindowTest, SplitterLineFollowsThePointerWhileThePanesWait) {
    SetClientSize(392, 254);
    int moves = 0;
    const TCountedHandler counted(frmMain->splMain->OnMoved, moves);
    PressSplitter();
    MoveSplitter(40);
    EXPECT_TRUE(frmMain->splMain->Dragging());
    QWidget* line = frmMain->splMain->Line();
    EXPECT_TRUE(line->isVisible());
    // The line sits at 169 + 40 = 209, with the splitter's width of 4 and the pane row's height of
    // 54.
    EXPECT_EQ(line->geometry(), QRect(209, 26, 4, 54));
    EXPECT_EQ(frmMain->pnlTree->width(), 169);
    EXPECT_EQ(frmMain->pnlList->width(), 219);
    EXPECT_EQ(moves, 0);
    ReleaseSplitter(40);
    EXPECT_FALSE(line->isVisible());
    EXPECT_EQ(frmMain->pnlTree->width(), 209);
    EXPECT_EQ(Bounds(frmMain->splMain), QRect(209, 26, 4, 54));
    // The list pane loses what the tree gains: 219 - 40 = 179. It starts just after the splitter,
    // at 209 + 4 = 213.
    EXPECT_EQ(Bounds(frmMain->pnlList), QRect(213, 26, 179, 54));
    EXPECT_EQ(frmMain->cboDrv->width(), 209);
    EXPECT_EQ(frmMain->txtPath->width(), 179);
    // One drag to a new width raises OnMoved twice. The drag below, which ends where it began,
    // raises it once.
    EXPECT_EQ(moves, 2);
    // A second drag ending at the same width changes nothing and fires once.
    moves = 0;
    DragSplitter(0);
    EXPECT_EQ(frmMain->pnlTree->width(), 209);
    EXPECT_EQ(moves, 1);
}

// Escape ends the drag and hides the line, leaving the panes where they were. It raises OnMoved
// once, and the release that follows adds nothing.
TEST_F(MainWindowTest, EscCancelsASplitterDrag) {
    SetClientSize(392, 254);
    int moves = 0;
    const TCountedHandler counted(frmMain->splMain->OnMoved, moves);
    PressSplitter();
    MoveSplitter(60);
    QTest::keyClick(frmMain->splMain, Qt::Key_Escape);
    EXPECT_FALSE(frmMain->splMain->Dragging());
    EXPECT_FALSE(frmMain->splMain->Line()->isVisible());
    EXPECT_EQ(moves, 1);
    ReleaseSplitter(60);
    EXPECT_EQ(frmMain->pnlTree->width(), 169);
    EXPECT_EQ(moves, 1);
}

// Where each drag leaves the tree pane, from 169 at a client width of 392.
TEST_F(MainWindowTest, SplitterSnapsShutReopensAndKeepsTheFilePane) {
    SetClientSize(392, 254);
    struct Step {
        int dx;
        int width;
    };
    // Each step drags from wherever the previous one left the splitter. Widths under 31 snap the
    // tree shut, and the file pane always keeps 30, so a drag of 1000 to the right stops at 392 -
    // 4 - 30 = 358.
    const Step steps[] = {
        {-138, 31},   // 31 stays
        {-1, 0},      // 30 snaps shut
        {31, 31},     // dragged open again from the left edge
        {1000, 358},  // the file pane keeps 30: 392 - 34
        {-400, 0},    // far left snaps shut
        {20, 0},      // 20 is not enough to open it
        {100, 100},
    };
    for (const Step& step : steps) {
        DragSplitter(step.dx);
        SCOPED_TRACE(step.dx);
        EXPECT_EQ(frmMain->pnlTree->width(), step.width);
        EXPECT_EQ(frmMain->splMain->geometry().left(), step.width);
        // The splitter's 4 pixels are never given to either pane.
        EXPECT_EQ(frmMain->pnlList->width(), 392 - 4 - step.width);
        EXPECT_GE(frmMain->pnlList->width(), 30);
        EXPECT_EQ(frmMain->cboDrv->width(), frmMain->pnlDrv->width());
        EXPECT_EQ(frmMain->txtPath->width(), frmMain->pnlPath->width());
    }
    // The tree pane keeps its width when the window grows.
    SetClientSize(700, 400);
    EXPECT_EQ(frmMain->pnlTree->width(), 100);
    // The path box spans the list pane: 700 - 100 - 4 = 596.
    EXPECT_EQ(frmMain->txtPath->width(), 700 - 104);
}

}  // namespace

namespace {

// What a command visibly did: the windows it opened modally (closed again at
// once), message boxes, help requests, and the state it left behind.
struct Effect {
    // The objectName of each modal TForm that the closer found active, in the order found.
    QStringList modalWindows;
    // The texts of the message boxes recorded while the command ran.
    QStringList messages;
    int helpRequests = 0;
    bool mainVisible = true;
    int viewCount = 0;
    int thumbCount = 0;
    // Names of the visible top-level TForm windows, sorted so that comparisons do not depend on
    // the order Qt lists them in.
    QStringList visibleWindows;

    // The defaulted comparison lets two commands' effects be checked with a single EXPECT_EQ.
    bool operator==(const Effect&) const = default;
};

// Lets googletest print an Effect in a failure message instead of its raw bytes.
void PrintTo(const Effect& e, std::ostream* os) {
    *os << "modal[" << e.modalWindows.join(',').toStdString() << "] messages[" << e.messages.join(',').toStdString()
        << "] help " << e.helpRequests << " main " << e.mainVisible << " views " << e.viewCount << " thumbs "
        << e.thumbCount << " visible[" << e.visibleWindows.join(',').toStdString() << "]";
}

// Runs the command while a 5 ms timer closes whichever modal TForm is active. A command that opens
// one therefore returns instead of waiting for a user. Afterwards it reads what the main window
// and the visible windows show.
Effect Observe(const std::function<void()>& command) {
    Effect effect;
    MessageBoxRecorder boxes;
    // The connection handle is kept so that this lambda, which captures the local effect, can be
    // disconnected before effect goes out of scope.
    auto help = QObject::connect(Application, &TApplication::helpRequested, [&] { ++effect.helpRequests; });
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* form = qobject_cast<TForm*>(QApplication::activeModalWidget())) {
            effect.modalWindows << form->objectName();
            form->Close();
        }
    });
    // The timer can only fire while an event loop turns during the command, such as a modal
    // window's own loop.
    closer.start(5);
    command();
    closer.stop();
    QObject::disconnect(help);
    effect.messages = boxes.texts;
    effect.mainVisible = frmMain->isVisible();
    effect.viewCount = frmMain->intViewCount;
    effect.thumbCount = frmMain->intThumbCount;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && qobject_cast<TForm*>(window))
            effect.visibleWindows << window->objectName();
    effect.visibleWindows.sort();
    return effect;
}

}  // namespace

// Each toolbar button, clicked, does exactly what its menu item does, on a
// freshly started program each time.
TEST_F(MainWindowTest, EveryToolbarButtonDoesWhatItsMenuItemDoes) {
    // Pointers to members let each row name a button and an action on whichever TfrmMain exists
    // after a restart.
    struct Row {
        const char* name;
        QToolButton* TfrmMain::*button;
        QAction* TfrmMain::*item;
    };
    const Row rows[] = {
        {"end", &TfrmMain::tlbMainEnd, &TfrmMain::mnuFileX},
        {"open all", &TfrmMain::tlbMainOpen, &TfrmMain::mnuImgOpen},
        {"close all", &TfrmMain::tlbMainClose, &TfrmMain::mnuImgC},
        {"slide show", &TfrmMain::tlbMainSlide, &TfrmMain::mnuSlideOpen},
    };
    // Each observation starts a new program, so windows or state left by one command do not affect
    // the next.
    auto restart = [this] {
        StopProgram();
        StartProgram();
        frmMain->show();
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        restart();
        // The menu item's effect is the expectation; the button is then pressed with a real mouse
        // click.
        const Effect byMenu = Observe([&] { (frmMain->*row.item)->trigger(); });
        restart();
        const Effect byButton = Observe([&] { QTest::mouseClick(frmMain->*row.button, Qt::LeftButton); });
        EXPECT_EQ(byButton, byMenu);
    }
}

// About shows frmAbout modally, closed by Observe's timer, and leaves the main window visible.
// Exit hides the main window.
TEST_F(MainWindowTest, ExitClosesTheMainWindowAndAboutOpensModally) {
    Effect about = Observe([] { frmMain->mnuHelpA->trigger(); });
    EXPECT_EQ(about.modalWindows, QStringList{"frmAbout"});
    EXPECT_TRUE(about.mainVisible);
    Effect exit = Observe([] { frmMain->mnuFileX->trigger(); });
    EXPECT_FALSE(exit.mainVisible);
}

// Checks the top-level captions in menu-bar order, then each item's caption, its native shortcut
// text and the menu that holds it. An empty shortcut string means no shortcut is set.
TEST_F(MainWindowTest, MenusHaveTheirCaptionsAndShortcuts) {
    const QList<QAction*> menus = frmMain->mnuMain->actions();
    QStringList captions;
    for (QAction* menu : menus)
        captions << menu->text();
    EXPECT_EQ(captions, (QStringList{"ファイル(&F)", "イメージ(&I)", "スライドショー(&S)", "ヘルプ(&H)"}));
    struct Row {
        QAction* item;
        QMenu* menu;
        const char* caption;
        const char* shortcut;
    };
    const Row rows[] = {
        {frmMain->mnuFileX, frmMain->mnuFile, "終了(&X)", ""},
        {frmMain->mnuImgOpen, frmMain->mnuImg, "すべて開く(&O)...", "Ctrl+O"},
        {frmMain->mnuImgC, frmMain->mnuImg, "すべて閉じる(&C)", "Ctrl+Z"},
        {frmMain->mnuSlideOpen, frmMain->mnuSlide, "開く(&O)...", "F5"},
        {frmMain->mnuHelpH, frmMain->mnuHelp, "ヘルプ(&H)...", ""},
        {frmMain->mnuHelpC, frmMain->mnuHelp, "トピックの検索(&C)...", ""},
        {frmMain->mnuHelpA, frmMain->mnuHelp, "バージョン情報(&A)...", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.item->text(), QString::fromUtf8(row.caption));
        EXPECT_EQ(row.item->shortcut().toString(QKeySequence::NativeText), QString::fromUtf8(row.shortcut));
        EXPECT_TRUE(row.menu->actions().contains(row.item)) << row.caption;
    }
    // Index 2 means exactly two actions come before the separator in the help menu.
    EXPECT_EQ(frmMain->mnuHelp->actions().indexOf(frmMain->mnuHelpBar), 2);
    EXPECT_TRUE(frmMain->mnuHelpBar->isSeparator());
}

// Checks the window's fixed settings, its tooltips, the look of the toolbar buttons, and the tab
// order.
TEST_F(MainWindowTest, SettingsHintsAndFocus) {
    EXPECT_EQ(frmMain->windowTitle(), QStringLiteral("クインブリ"));
    EXPECT_EQ(frmMain->HelpContext, 1);
    EXPECT_FALSE(frmMain->windowIcon().isNull());
    EXPECT_EQ(frmMain->stbMain->currentMessage(), QStringLiteral("0 個の画像ファイルを選択"));
    EXPECT_TRUE(frmMain->stbMain->isSizeGripEnabled());
    EXPECT_EQ(frmMain->scbGrh->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(frmMain->scbGrh->widget(), frmMain->scbGrhContent);
    EXPECT_EQ(frmMain->lstFile->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_FALSE(frmMain->pnlPath->isEnabled());
    EXPECT_FALSE(frmMain->txtPath->isEnabled());
    // The disabled path box keeps the colours of an enabled one.
    const QPalette& pal = frmMain->txtPath->palette();
    EXPECT_EQ(pal.color(QPalette::Disabled, QPalette::Base), pal.color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(pal.color(QPalette::Disabled, QPalette::Text), pal.color(QPalette::Active, QPalette::Text));

    struct Hint {
        QWidget* element;
        const char* text;
    };
    // Elements given an empty string must carry no tooltip at all.
    const Hint hints[] = {
        {frmMain->cboDrv, "画像のあるドライブを指定します"},
        {frmMain->trvDir, "画像のあるディレクトリを指定します"},
        {frmMain->txtPath, "現在のフォルダを表示します"},
        {frmMain->lstFile, "選択した画像をサムネイル表示します"},
        {frmMain->scbGrh, "画像をクリックすると、別ウィンドウに大きく表示されます"},
        {frmMain->tlbMainEnd, "終了"},
        {frmMain->tlbMainOpen, "すべて開く"},
        {frmMain->tlbMainClose, "すべて閉じる"},
        {frmMain->tlbMainSlide, "開く"},
        {frmMain, ""},
        {frmMain->pnlTree, ""},
        {frmMain->pnlList, ""},
        {frmMain->stbMain, ""},
        {frmMain->tlbMain, ""},
    };
    for (const Hint& hint : hints)
        EXPECT_EQ(hint.element->toolTip(), QString::fromUtf8(hint.text)) << hint.text;

    // Each toolbar button shows only its icon, with no text, and is always drawn raised rather
    // than flat.
    for (QToolButton* button : {frmMain->tlbMainEnd, frmMain->tlbMainOpen, frmMain->tlbMainClose, frmMain->tlbMainSlide}) {
        EXPECT_FALSE(button->autoRaise());
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->text(), QString());
    }

    // Tab order: folder list, drive list, file list, around again; the path box never.
    frmMain->activateWindow();
    // Focus is read only once the window is really active, because keyboard focus follows window
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
    EXPECT_EQ(QApplication::focusWidget(), frmMain->trvDir);
    QStringList order;
    // Four Tab presses starting from trvDir. The fourth lands on cboDrv again, which shows the
    // cycle closes and skips txtPath.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(order, (QStringList{"cboDrv", "lstFile", "trvDir", "cboDrv"}));
}

// The three shortcuts act in the main window and in every window that shares
// them, while no modal window is open and the main window is enabled.
TEST_F(MainWindowTest, ShortcutsActInSharingWindowsOnly) {
    // Records the action of every menu command that the main window reports running.
    QList<QAction*> run;
    QObject::connect(frmMain, &TfrmMain::menuCommandRun, [&](QAction* item) { run << item; });
    auto* view = new TForm(frmMain);
    view->setObjectName("view");
    // view receives the shortcuts. stranger is made the same way but without sharing, and serves
    // as the control.
    frmMain->ShareShortcutsWith(view);
    auto* stranger = new TForm(frmMain);
    // Shortcuts are tried only in the active window, so each key is sent after the window is
    // confirmed active.
    auto press = [](QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, key, modifiers);
    };

    press(frmMain, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(run, QList<QAction*>{frmMain->mnuImgC});
    run.clear();
    press(view, Qt::Key_O, Qt::ControlModifier);
    press(view, Qt::Key_Z, Qt::ControlModifier);
    press(view, Qt::Key_F5, Qt::NoModifier);
    EXPECT_EQ(run, (QList<QAction*>{frmMain->mnuImgOpen, frmMain->mnuImgC, frmMain->mnuSlideOpen}));
    run.clear();
    press(stranger, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(run.isEmpty());

    // A modal window holds them back, in the main window and in the picture windows.
    QTimer::singleShot(0, frmAbout, [&] {
        EXPECT_TRUE(frmAbout->IsModalShowing());
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(frmMain, Qt::Key_F5);
        QTest::keyClick(frmAbout, Qt::Key_F5);
        frmAbout->Close();
    });
    frmMain->mnuHelpA->trigger();
    EXPECT_EQ(run, (QList<QAction*>{frmMain->mnuHelpA}));
    run.clear();

    // So does a disabled main window.
    frmMain->setEnabled(false);
    press(view, Qt::Key_Z, Qt::ControlModifier);
    // Even a direct trigger of the action runs nothing while the main window is disabled.
    frmMain->mnuImgC->trigger();
    EXPECT_TRUE(run.isEmpty());
    frmMain->setEnabled(true);
    // Both windows are children of frmMain and go with it; they are hidden here so that they are
    // not left showing.
    view->hide();
    stranger->hide();
}

// The window font resolves to a Japanese Gothic face, and the window renders
// offscreen with its texts drawn; the picture is kept for a person to look at.
TEST_F(MainWindowTest, RendersWithAJapaneseFont) {
    const QFontInfo info(frmMain->font());
    // The requested family is the design face. QFontInfo gives the face actually matched, which
    // must be one of the listed substitutes.
    EXPECT_EQ(frmMain->font().family(), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(info.pixelSize(), 13);
    EXPECT_TRUE(QStringList({"IPAGothic", "IPAゴシック", "Noto Sans Mono CJK JP", "Noto Sans CJK JP", "IPAexGothic",
                             "VL Gothic"})
                    .contains(info.family()))
        << info.family().toStdString();
    EXPECT_EQ(frmMain->stbMain->font(), frmMain->font());

    // Drawn at the outer design size of 400 x 300.
    frmMain->SetBounds(0, 0, 400, 300);
    frmMain->txtPath->setText(QStringLiteral("/home/user/写真"));
    const QImage shot = frmMain->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    KeepScreenshot(shot, QStringLiteral("main_window.png"));

    // The status text draws dark pixels on the button face.
    const QRect status = frmMain->stbMain->geometry().translated(frmMain->ClientArea->pos());
    int dark = 0;
    // Only the left 150 pixels are scanned, where the status text begins. More than 30 pixels with
    // a gray level under 80 count as drawn text.
    for (int y = status.top(); y <= status.bottom(); ++y)
        for (int x = status.left(); x < status.left() + 150; ++x)
            if (qGray(shot.pixel(x, y)) < 80)
                ++dark;
    EXPECT_GT(dark, 30);
    frmMain->txtPath->clear();
}

// The artwork is compiled in: each glyph 16 x 16 on a transparent background,
// the icon in its two sizes.
TEST(Artwork, GlyphsAndIconAreCompiledIn) {
    // Two glyph sets, MainGlyph and SlideGlyph, each with indices 0 to 3.
    for (int set = 0; set < 2; ++set)
        for (int index = 0; index < 4; ++index) {
            SCOPED_TRACE(testing::Message() << set << ":" << index);
            const QIcon icon = set == 0 ? MainGlyph(index) : SlideGlyph(index);
            const QImage glyph = icon.pixmap(16, 16).toImage();
            ASSERT_EQ(glyph.size(), QSize(16, 16));
            ASSERT_TRUE(glyph.hasAlphaChannel());
            int transparent = 0;
            int opaque = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    (qAlpha(glyph.pixel(x, y)) == 0 ? transparent : opaque) += 1;
            EXPECT_GT(transparent, 0);
            EXPECT_GT(opaque, 20);
        }
    // Indices outside 0 to 3 give a null icon rather than failing.
    EXPECT_TRUE(MainGlyph(4).isNull());
    EXPECT_TRUE(SlideGlyph(-1).isNull());
    EXPECT_EQ(AppIconPixmap(48).size(), QSize(48, 48));
    EXPECT_EQ(AppIconPixmap(32).size(), QSize(32, 32));
    // The application icon holds exactly two sizes.
    EXPECT_EQ(AppIcon().availableSizes().size(), 2);
}
