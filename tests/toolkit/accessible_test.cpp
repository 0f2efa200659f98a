// What screen readers hear of the toolkit's elements: hints as names and
// descriptions, the roles of our own elements, a thumbnail pressed through
// the accessibility interface, and the message box.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "errors/exceptions.h"
#include "tests/support/screen_reader.h"
#include "toolkit/accessible.h"
#include "toolkit/application.h"
#include "toolkit/image.h"
#include "toolkit/panel.h"
#include "toolkit/tool_bar.h"
#include "engine/picture_engine.h"
#include "tests/support/test_engine.h"

TEST(Accessible, HintNamesAndDescribesAnElementUnlessItIsNamedOtherwise) {
    QLineEdit box;
    SetHint(&box, QStringLiteral("現在のフォルダを表示します"));
    EXPECT_EQ(box.toolTip(), QStringLiteral("現在のフォルダを表示します"));
    EXPECT_EQ(Speak(&box).name, QStringLiteral("現在のフォルダを表示します"));
    EXPECT_EQ(Speak(&box).description, QStringLiteral("現在のフォルダを表示します"));

    // A name that came from the hint follows a new hint.
    SetHint(&box, QStringLiteral("別のヒント"));
    EXPECT_EQ(Speak(&box).name, QStringLiteral("別のヒント"));

    // A name of its own stays, whichever comes first.
    box.setAccessibleName(QStringLiteral("a.jpg"));
    SetHint(&box, QStringLiteral("/写真/a.jpg"));
    EXPECT_EQ(Speak(&box).name, QStringLiteral("a.jpg"));
    EXPECT_EQ(Speak(&box).description, QStringLiteral("/写真/a.jpg"));
}

TEST(Accessible, OurElementsHaveTheRolesScreenReadersAnnounce) {
    QWidget window;
    auto* bar = new TToolBar(&window);
    QToolButton* button = bar->AddButton(QStringLiteral("tlbMainEnd"), QIcon(), QStringLiteral("終了"));
    QWidget* gap = bar->AddSeparator(QStringLiteral("ToolButton1"));
    auto* pane = new TPanel(&window);
    new QLineEdit(pane);
    auto* line = new TPanel(&window);  // holds nothing: only its bevel's line
    auto* box = new TImage(TestEngine(), &window);

    EXPECT_EQ(Speak(bar).role, QAccessible::ToolBar);
    EXPECT_EQ(Speak(button).role, QAccessible::Button);
    EXPECT_EQ(Speak(button).name, QStringLiteral("終了"));
    EXPECT_EQ(Speak(gap).role, QAccessible::Separator);
    EXPECT_EQ(Speak(pane).role, QAccessible::Pane);
    EXPECT_EQ(Speak(line).role, QAccessible::Separator);
    EXPECT_EQ(Speak(box).role, QAccessible::Graphic);
}

// A user who cannot point presses a thumbnail through the screen reader.
TEST(Accessible, PictureBoxWithAClickHandlerCanBePressed) {
    TImage box(TestEngine());
    QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(&box)->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_FALSE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));

    TImage* clicked = nullptr;
    box.OnClick = [&](TImage* sender) { clicked = sender; };
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicked, &box);

    // An error in the handler goes to the error routine, as a click's would.
    int dropped = 0;
    const auto keptHook = Application->OnException;
    Application->OnException = [&](QObject*, const Exception&) { ++dropped; };
    box.OnClick = [](TImage*) { throw EInvalidGraphic(QStringLiteral("x")); };
    actions->doAction(QAccessibleActionInterface::pressAction());
    Application->OnException = keptHook;
    EXPECT_EQ(dropped, 1);
}

TEST(Accessible, MessageBoxIsNamedByItsCaptionAndSaysItsText) {
    Application->Title = QStringLiteral("クインブリ");
    const QString text = QStringLiteral("表示できる画像は300枚までです。");
    std::vector<SpokenElement> walk;
    auto connection = QObject::connect(Application, &TApplication::messageBoxShown,
                                       [&](QDialog* box, const QString&, const QString&) {
                                           walk = WalkAccessible(box);
                                           QTimer::singleShot(0, box, &QDialog::accept);
                                       });
    Application->MessageBox(text);
    QObject::disconnect(connection);
    ASSERT_FALSE(walk.empty());
    EXPECT_EQ(walk.front().role, QAccessible::Dialog);
    EXPECT_EQ(walk.front().name, QStringLiteral("クインブリ"));
    EXPECT_EQ(walk.front().description, text);
    const QStringList names = Names(walk);
    EXPECT_TRUE(names.contains(text)) << names.join(u'|').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("OK"))) << names.join(u'|').toStdString();
}
