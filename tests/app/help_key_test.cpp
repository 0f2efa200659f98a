// F1 and the Help menu: which request reaches the help viewer, with the help
// file's full path next to the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "about/frm_about.h"
#include "app/startup.h"
#include "browser/frm_main.h"
#include "browser/picture_window.h"
#include "tests/support/app_fixture.h"
#include "toolkit/application.h"
#include "toolkit/help_bridge.h"
#include "toolkit/help_context.h"
#include "toolkit/image.h"
#include "engine/picture_engine.h"
#include "tests/support/test_engine.h"

namespace {

// One request the help viewer would receive; the defaulted == lets EXPECT_EQ compare whole vectors
// of requests in order.
struct HelpRequest {
    QString file;
    int command;
    int data;
    bool operator==(const HelpRequest&) const = default;
};

// Lets gtest print a mismatching request as "file command data" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const HelpRequest& r) {
    return out << r.file.toStdString() << " " << r.command << " " << r.data;
}

class HelpKeyTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // No viewer is started from these tests: only the requests count.
        // A program folder with a blank and Japanese characters in its name.
        folder_ = programDir_.path() + QStringLiteral("/プログラム フォルダ/");
        ASSERT_TRUE(QDir().mkpath(folder_));
        // StartUp is given folder_ as the program folder, so the help file path is completed
        // against this name with a blank and Japanese characters.
        StartUp(TestEngine(), {folder_, {}});
        started_ = true;
        Application->HelpViewer = QStringLiteral("/nonexistent/quimbly-help");
        // Every helpRequested emission is appended to requests_ in the order emitted; the
        // connection is kept so TearDown can cut it, because the lambda captures this.
        connection_ = QObject::connect(Application, &TApplication::helpRequested,
                                       [this](const QString& file, int command, int data) {
                                           requests_.push_back({file, command, data});
                                       });
    }

    void TearDown() override {
        // Disconnecting before the fixture's teardown keeps any request raised while the program
        // ends from reaching requests_.
        QObject::disconnect(connection_);
        Application->HelpViewer.clear();
        AppFixture::TearDown();
    }

    // folder_ already ends in a slash, so the result is e.g. "<temp>/プログラム フォルダ/Quimbly.hlp".
    QString HelpPath() const { return folder_ + QStringLiteral("Quimbly.hlp"); }
    // Expected request for context number n, e.g. Context(3) is {HelpPath(), HELP_CONTEXT, 3}.
    HelpRequest Context(int n) const { return {HelpPath(), HELP_CONTEXT, n}; }

    // A window like the program's, with one focusable element.
    template <class Element>
    std::unique_ptr<TForm> FormWith(int context, Element*& element, QWidget* owner = nullptr) {
        // The element is parented to the form, so the returned pointer deletes both; show,
        // activate and focus come in this order so that F1 reaches the element as the focused
        // widget.
        auto form = std::make_unique<TForm>(owner);
        form->HelpContext = context;
        auto* layout = new QVBoxLayout(form.get());
        element = new Element(form.get());
        element->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(element);
        form->show();
        form->activateWindow();
        element->setFocus();
        return form;
    }

    void PressF1(QWidget* receiver) { QTest::keyClick(receiver, Qt::Key_F1); }

    QString folder_;
    std::vector<HelpRequest> requests_;
    QMetaObject::Connection connection_;
};

TEST_F(HelpKeyTest, HelpFileIsCompletedToTheProgramFolder) {
    EXPECT_EQ(Application->HelpFile, HelpPath());
}

TEST_F(HelpKeyTest, HelpMenuAsksForContentsAndFinder) {
    // The two handlers are called in this order, so the requests must come as contents first, then
    // finder, both with data 0.
    frmMain->mnuHelpHClick(frmMain);
    frmMain->mnuHelpCClick(frmMain);
    EXPECT_EQ(requests_, (std::vector<HelpRequest>{{HelpPath(), HELP_CONTENTS, 0}, {HelpPath(), HELP_FINDER, 0}}));
}

TEST_F(HelpKeyTest, MainWindowAsksForContext1) {
    frmMain->show();
    frmMain->activateWindow();
    frmMain->setFocus();
    PressF1(frmMain);
    EXPECT_EQ(requests_, std::vector<HelpRequest>{Context(1)});
}

TEST_F(HelpKeyTest, EveryElementOfTheRealWindowsTakesItsWindowsContext) {
    frmMain->show();
    frmMain->activateWindow();
    // Each element is focused in turn and requests_ is cleared first, so every element must give
    // exactly one request with the main window's number 1.
    for (QWidget* element : {static_cast<QWidget*>(frmMain->trvDir), static_cast<QWidget*>(frmMain->lstFile),
                             static_cast<QWidget*>(frmMain->cboDrv)}) {
        requests_.clear();
        element->setFocus();
        PressF1(element);
        EXPECT_EQ(requests_, std::vector<HelpRequest>{Context(1)}) << element->objectName().toStdString();
    }

    TImage thumbnail(TestEngine());
    TPictureWindow view(frmMain, thumbnail);
    view.show();
    requests_.clear();
    // The picture window is not a separate help context here: pressing F1 on its box still asks
    // for 1.
    PressF1(view.Box());
    EXPECT_EQ(requests_, std::vector<HelpRequest>{Context(1)}) << "picture window";

    requests_.clear();
    // ShowModal blocks in its own loop, so the keys are sent from a zero timer that fires inside
    // it, and Close ends that loop.
    QTimer::singleShot(0, frmAbout, [] {
        frmAbout->cmdOK->setFocus();
        QTest::keyClick(frmAbout->cmdOK, Qt::Key_F1);
        QTest::keyClick(frmAbout, Qt::Key_F1);
        frmAbout->Close();
    });
    frmAbout->ShowModal();
    EXPECT_TRUE(requests_.empty()) << "the about box asks for nothing";
}

TEST_F(HelpKeyTest, FocusedElementWalksUpToItsWindow) {
    struct Case {
        const char* name;
        int context;
        int expected;
    };
    // Main window element, picture window, slide show scroll bar, interval track bar.
    for (const Case c : {Case{"main", 1, 1}, Case{"slide", 2, 2}, Case{"interval", 3, 3}}) {
        requests_.clear();
        QLineEdit* element = nullptr;
        auto form = FormWith(c.context, element);
        PressF1(element);
        EXPECT_EQ(requests_, std::vector<HelpRequest>{Context(c.expected)}) << c.name;
    }
    requests_.clear();
    QScrollBar* bar = nullptr;
    auto slide = FormWith(2, bar);
    PressF1(bar);
    EXPECT_EQ(requests_, std::vector<HelpRequest>{Context(2)});
}

TEST_F(HelpKeyTest, PictureWindowOwnedByTheMainWindowAsksForItsOwnContext) {
    QLineEdit* element = nullptr;
    auto view = FormWith(1, element, frmMain);
    // The owner gets 7 only while F1 is pressed and is set back to 1 afterwards, so the rest of
    // the test run sees the main window's usual number.
    frmMain->HelpContext = 7;  // the owner's number must not be the one taken
    PressF1(element);
    frmMain->HelpContext = 1;
    EXPECT_EQ(requests_, std::vector<HelpRequest>{Context(1)});
}

TEST_F(HelpKeyTest, ElementContextComesBeforeItsWindows) {
    QLineEdit* element = nullptr;
    auto form = FormWith(2, element);
    // A number set on the element itself, 9, is taken instead of the form's 2.
    SetHelpContext(element, 9);
    PressF1(element);
    EXPECT_EQ(requests_, std::vector<HelpRequest>{Context(9)});
}

TEST_F(HelpKeyTest, AboutBoxAsksForNothing) {
    QPushButton* ok = nullptr;
    // A form with context 0 gives no request, and neither does the real about box.
    auto about = FormWith(0, ok);
    PressF1(ok);
    frmAbout->show();
    frmAbout->activateWindow();
    PressF1(frmAbout);
    frmAbout->Close();
    EXPECT_TRUE(requests_.empty());
}

TEST_F(HelpKeyTest, IntervalDialogOverTheSlideShowAsksFor3) {
    QScrollBar* bar = nullptr;
    auto slide = FormWith(2, bar);
    QSlider* track = nullptr;
    auto interval = FormWith(3, track);
    // FormWith has already shown the form; it is hidden so that ShowModal shows it itself.
    interval->hide();
    // The slide form stays open under the modal interval dialog, and F1 must take the dialog's 3,
    // not the slide form's 2.
    QTimer::singleShot(0, interval.get(), [&] {
        track->setFocus();
        PressF1(track);
        interval->Close();
    });
    interval->ShowModal();
    EXPECT_EQ(requests_, std::vector<HelpRequest>{Context(3)});
}

// The slide show's menus: ファイル with items of context 0, 表示 with
// スライド時間 of context 3.
class SlideMenus {
public:
    // Needs a form with a layout, as FormWith makes, since the bar is set as the layout's menu
    // bar; only the time item gets its own context number.
    explicit SlideMenus(TForm& form) {
        bar = new QMenuBar(&form);
        form.layout()->setMenuBar(bar);
        file = bar->addMenu(QStringLiteral("ファイル(&F)"));
        start = file->addAction(QStringLiteral("スライドショー開始(&R)"));
        file->addSeparator();
        close = file->addAction(QStringLiteral("閉じる(&C)"));
        view = bar->addMenu(QStringLiteral("表示(&V)"));
        time = view->addAction(QStringLiteral("スライド時間(&T)..."));
        SetHelpContext(time, 3);
    }
    QMenuBar* bar;
    QMenu* file;
    QAction* start;
    QAction* close;
    QMenu* view;
    QAction* time;
};

TEST_F(HelpKeyTest, OpenMenuAsksForTheHighlightedItemEvenWhenItIs0) {
    QScrollBar* scroll = nullptr;
    auto slide = FormWith(2, scroll);
    SlideMenus menus(*slide);

    struct Case {
        QMenu* menu;
        QAction* highlighted;
        int expected;
    };
    // The highlighted item's number is taken even when it is 0 (close), and a menu with nothing
    // highlighted also asks for 0, never for the form's 2.
    for (const Case c : {Case{menus.view, menus.time, 3}, Case{menus.file, menus.close, 0},
                         Case{menus.file, nullptr, 0}}) {
        requests_.clear();
        c.menu->popup(slide->mapToGlobal(QPoint(0, 0)));
        // The menu must really be the active popup; otherwise F1 would go to the form and the case
        // would prove nothing.
        ASSERT_EQ(QApplication::activePopupWidget(), c.menu);
        if (c.highlighted)
            c.menu->setActiveAction(c.highlighted);
        PressF1(c.menu);
        EXPECT_EQ(requests_, std::vector<HelpRequest>{Context(c.expected)});
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);  // the menu made way for the help window
    }
}

// MenuItemHelpContext walks up from an item to the menu items above it: inner gets its submenu's
// 5, close stays 0 after view gets 4 because close lies under file, and time keeps its own 3.
TEST_F(HelpKeyTest, MenuItemTakesItsParentItemsContext) {
    QScrollBar* scroll = nullptr;
    auto slide = FormWith(2, scroll);
    SlideMenus menus(*slide);
    QMenu* sub = menus.view->addMenu(QStringLiteral("その他(&O)"));
    QAction* inner = sub->addAction(QStringLiteral("項目"));
    SetHelpContext(sub->menuAction(), 5);
    EXPECT_EQ(MenuItemHelpContext(inner), 5);
    EXPECT_EQ(MenuItemHelpContext(menus.close), 0);
    SetHelpContext(menus.view->menuAction(), 4);
    EXPECT_EQ(MenuItemHelpContext(menus.close), 0);
    EXPECT_EQ(MenuItemHelpContext(menus.time), 3);

    menus.view->popup(slide->mapToGlobal(QPoint(0, 0)));
    sub->popup(slide->mapToGlobal(QPoint(10, 10)));
    sub->setActiveAction(inner);
    // With the view menu and the submenu both open, F1 on the submenu's highlighted inner item
    // gives 5.
    PressF1(sub);
    EXPECT_EQ(requests_, std::vector<HelpRequest>{Context(5)});
}

TEST_F(HelpKeyTest, OtherKeysAndModifiedF1AskNothing) {
    QLineEdit* element = nullptr;
    auto form = FormWith(1, element);
    // Only a plain F1 counts: Shift+F1 and F2 must both leave requests_ empty.
    QTest::keyClick(element, Qt::Key_F1, Qt::ShiftModifier);
    QTest::keyClick(element, Qt::Key_F2);
    EXPECT_TRUE(requests_.empty());
}

}  // namespace
