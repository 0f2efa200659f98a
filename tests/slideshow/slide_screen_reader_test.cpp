// What a screen reader hears of the slide show and the interval dialog,
// walked through Qt's accessibility interface.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>

#include "browser/frm_main.h"
#include "slideshow/frm_slide.h"
#include "slideshow/frm_time.h"
#include "tests/slideshow/slide_fixture.h"
#include "tests/support/screen_reader.h"
#include "toolkit/image.h"

// No state is added to SlideFixture: this class only names the tests.
class SlideScreenReaderTest : public SlideFixture {};

// The walk is taken while the first of three pictures shows. The window and the picture are named
// by that picture's path, the toolbar and separator have empty names, and each button and the
// scroll bar is named by its hint.
TEST_F(SlideScreenReaderTest, ControlsAreNamedByTheirHintsAndThePictureByTheCaption) {
    BuildStrip(3);
    WithSlideShow([&] {
        const std::vector<SpokenElement> walk = WalkAccessible(frmSlide);
        struct Row {
            QObject* element;
            QAccessible::Role role;
            QString name;
        };
        const Row rows[] = {
            {frmSlide, QAccessible::Window, PathOf(1)},
            {frmSlide->imgSlide, QAccessible::Graphic, PathOf(1)},
            {frmSlide->tlbMain, QAccessible::ToolBar, QString()},
            {frmSlide->tlbMainClose, QAccessible::Button, QStringLiteral("閉じる")},
            {frmSlide->tlbMainSlide, QAccessible::Button, QStringLiteral("スライドショー開始")},
            {frmSlide->tlbMainStop, QAccessible::Button, QStringLiteral("スライドショー終了")},
            {frmSlide->tlbMainTime, QAccessible::Button, QStringLiteral("スライド時間")},
            {frmSlide->ToolButton1, QAccessible::Separator, QString()},
            {frmSlide->scbSlide, QAccessible::ScrollBar, QStringLiteral("画像を選択します")},
        };
        // Reached looks up the element in the walk. The trace names the row, since all rows share
        // one test.
        for (const Row& row : rows) {
            const SpokenElement heard = Reached(walk, row.element);
            SCOPED_TRACE(row.element->objectName().toStdString() + " " + row.name.toStdString());
            EXPECT_EQ(heard.role, row.role);
            EXPECT_EQ(heard.name, row.name);
        }
        // The scroll bar's hint is also its description.
        EXPECT_EQ(Reached(walk, frmSlide->scbSlide).description, QStringLiteral("画像を選択します"));

        // Stepping to another picture renames window and picture.
        frmSlide->scbSlide->setValue(3);
        // The window is spoken again rather than read from the earlier walk, which holds the names
        // as they were when it was taken.
        EXPECT_EQ(Speak(frmSlide).name, PathOf(3));
        EXPECT_EQ(Speak(frmSlide->imgSlide).name, PathOf(3));
    });
}

// The dialog is opened from the slide show's menu command, so both modal helpers are nested. The
// dialog's description and its message label's name must be the same text, and the slider's hint
// serves as both its name and its description.
TEST_F(SlideScreenReaderTest, IntervalDialogSaysWhatItIsForAndNamesItsSlider) {
    BuildStrip(1);
    const QString message = QStringLiteral("スライド時間の間隔を1秒から10秒まで指定できます。");
    const QString sliderHint = QStringLiteral("スライド間隔を秒単位で設定します");
    WithSlideShow([&] {
        WithIntervalDialog([] { frmSlide->mnuViewTClick(frmSlide); }, [&] {
            const std::vector<SpokenElement> walk = WalkAccessible(frmTime);
            const SpokenElement dialog = Reached(walk, frmTime);
            EXPECT_EQ(dialog.role, QAccessible::Dialog);
            EXPECT_EQ(dialog.name, QStringLiteral("スライド時間"));
            EXPECT_EQ(dialog.description, message);
            const SpokenElement slider = Reached(walk, frmTime->tkbSlide);
            EXPECT_EQ(slider.role, QAccessible::Slider);
            EXPECT_EQ(slider.name, sliderHint);
            EXPECT_EQ(slider.description, sliderHint);
            EXPECT_EQ(Reached(walk, frmTime->lblMsg).name, message);
        });
    });
}
