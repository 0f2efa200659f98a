// A window shown modally that is freed meanwhile: its nested loop ends and
// nothing touches the freed window afterwards.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTimer>

#include "toolkit/form.h"

TEST(FormTest, FreedWhileShownModallyEndsItsLoopUntouched) {
    auto* form = new TForm;
    QPointer<TForm> alive(form);
    QTimer::singleShot(0, [form] { delete form; });
    form->ShowModal();
    EXPECT_TRUE(alive.isNull());
}
