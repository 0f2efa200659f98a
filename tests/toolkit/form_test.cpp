// A window shown modally that is freed meanwhile: its nested loop ends and
// nothing touches the freed window afterwards.
#include <gtest/gtest.h>

#include <QTimer>

#include "toolkit/form.h"

TEST(FormTest, FreedWhileShownModallyEndsItsLoopUntouched) {
    auto* form = new TForm;
    bool freed = false;
    QTimer::singleShot(0, [form, &freed] {
        EXPECT_TRUE(form->isVisible()) << "freed while shown";
        delete form;
        freed = true;
    });
    form->ShowModal();
    EXPECT_TRUE(freed) << "the nested loop ran until the window was freed, and no longer";
}
