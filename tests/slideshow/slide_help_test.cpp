/*
 * Checks which help context F1 requests inside the slide show and its interval dialog. The fixture
 * records the data of every HELP_CONTEXT request that Application's helpRequested signal carries.
 * The test then presses F1 on the scroll bar, on two highlighted menu items and on the dialog's
 * slider. Each time it compares the recorded contexts with the single expected number, clearing
 * them between steps.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <vector>

#include "slideshow/frm_slide.h"
#include "slideshow/frm_time.h"
#include "tests/slideshow/slide_fixture.h"
#include "toolkit/application.h"
#include "toolkit/help_bridge.h"

namespace {

class SlideHelpTest : public SlideFixture {
protected:
    void SetUp() override {
        // Only the requests count; no viewer is started.
        SlideFixture::SetUp();
        // TearDown clears this path again, so later tests see the viewer setting as it was before.
        Application->HelpViewer = QStringLiteral("/nonexistent/quimbly-help");
        // The connection is kept so that TearDown can break it; the lambda captures this fixture
        // and must not outlive it.
        connection_ = QObject::connect(Application, &TApplication::helpRequested,
                                       [this](const QString&, int command, int data) {
                                           // Only context requests are recorded; other help
                                           // commands are ignored.
                                           if (command == HELP_CONTEXT)
                                               contexts.push_back(data);
                                       });
    }
    void TearDown() override {
        QObject::disconnect(connection_);
        Application->HelpViewer.clear();
        SlideFixture::TearDown();
    }
    std::vector<int> contexts;

private:
    QMetaObject::Connection connection_;
};

}  // namespace

TEST_F(SlideHelpTest, F1AsksForTheSlideShowIntervalAndMenuTopics) {
    BuildStrip(2);
    WithSlideShow([&] {
        QTest::keyClick(frmSlide->scbSlide, Qt::Key_F1);
        EXPECT_EQ(contexts, std::vector<int>{2}) << "the scroll bar walks up to its window";

        struct Case {
            QMenu* menu;
            QAction* highlighted;
            int expected;
        };
        // For each menu, the popup must become the active popup before F1 is pressed, so the key
        // reaches the menu with the given item highlighted.
        for (const Case c : {Case{frmSlide->mnuView, frmSlide->mnuViewT, 3}, Case{frmSlide->mnuFile, frmSlide->mnuFileR, 0}}) {
            contexts.clear();
            c.menu->popup(frmSlide->mapToGlobal(QPoint(0, 0)));
            ASSERT_EQ(QApplication::activePopupWidget(), c.menu);
            c.menu->setActiveAction(c.highlighted);
            QTest::keyClick(c.menu, Qt::Key_F1);
            EXPECT_EQ(contexts, std::vector<int>{c.expected});
            // Any popup left open is closed, so the next case and the closing of the slide show
            // are not blocked by it.
            if (QApplication::activePopupWidget())
                QApplication::activePopupWidget()->close();
        }

        // The contexts are cleared so that only the dialog's request is compared.
        contexts.clear();
        WithIntervalDialog([] { frmSlide->mnuViewTClick(frmSlide); },
                           [] { QTest::keyClick(frmTime->tkbSlide, Qt::Key_F1); });
        EXPECT_EQ(contexts, std::vector<int>{3}) << "the dialog's own context, not the slide show's";
    });
}
