// What a screen reader hears of the about box, walked through Qt's
// accessibility interface.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "about/frm_about.h"
#include "tests/support/app_fixture.h"
#include "tests/support/screen_reader.h"

class AboutScreenReaderTest : public AppFixture {};

TEST_F(AboutScreenReaderTest, EveryElementIsNamed) {
    StartProgram();
    std::vector<SpokenElement> walk;
    // The walk is queued with a zero-delay timer so that it runs inside ShowModal's loop once the
    // box is shown; closing the box there is what lets ShowModal below return.
    QTimer::singleShot(0, frmAbout, [&] {
        walk = WalkAccessible(frmAbout);
        frmAbout->Close();
    });
    frmAbout->ShowModal();

    struct Row {
        QObject* element;
        QAccessible::Role role;
        QString name;
    };
    // One row for each element the walk must reach, with the role and accessible name expected of
    // it; the separator line is expected to have an empty name.
    const Row rows[] = {
        {frmAbout, QAccessible::Dialog, QStringLiteral("クインブリ のバージョン情報")},
        {frmAbout->pnlMain, QAccessible::Pane, QStringLiteral("バージョン情報")},
        {frmAbout->imgIcon, QAccessible::Graphic, QStringLiteral("クインブリのアイコン")},
        {frmAbout->lblTitle, QAccessible::StaticText, QStringLiteral("クインブリ")},
        {frmAbout->lblVersion, QAccessible::StaticText, QStringLiteral("Version 1.1.0")},
        {frmAbout->pnlLine, QAccessible::Separator, QString()},
        {frmAbout->memWarning, QAccessible::EditableText, QStringLiteral("警告")},
        {frmAbout->cmdOK, QAccessible::Button, QStringLiteral("OK")},
    };
    for (const Row& row : rows) {
        const SpokenElement heard = Reached(walk, row.element);
        // Labels any failure of the checks below with the element's object name, since a row
        // carries no label of its own.
        SCOPED_TRACE(row.element->objectName().toStdString());
        EXPECT_EQ(heard.role, row.role);
        EXPECT_EQ(heard.name, row.name);
    }
}
