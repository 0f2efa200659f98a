/*
 * Checks TTimer inside Qt's event loop, which QTest's waits keep spinning so ticks can arrive. It
 * starts disabled at 1000 ms. It ticks only when enabled with a positive interval and a handler.
 * Setting the same values keeps the running countdown, while a new interval or switching off and
 * on restarts it. A handler that throws leaves the timer enabled.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "errors/exceptions.h"
#include "toolkit/timer.h"

namespace {

// Counts handler calls; the lambda captures this, so the struct must stay where it was built.
struct CountingTimer {
    TTimer timer;
    int ticks = 0;
    CountingTimer() {
        timer.SetOnTimer([this] { ++ticks; });
    }
};

}  // namespace

TEST(TimerTest, StartsOffAtOneSecond) {
    TTimer timer;
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000);
    EXPECT_FALSE(timer.IsTicking());
    EXPECT_EQ(timer.RemainingTime(), -1);
}

TEST(TimerTest, TicksOnlyWhenOnWithPeriodAndHandler) {
    CountingTimer t;
    t.timer.SetInterval(2);
    QTest::qWait(30);
    EXPECT_EQ(t.ticks, 0) << "off";

    t.timer.SetEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.ticks >= 3; }, 5000));

    t.timer.SetInterval(0);
    EXPECT_FALSE(t.timer.IsTicking()) << "period 0 never ticks";
    const int ticksAtZero = t.ticks;
    QTest::qWait(30);
    EXPECT_EQ(t.ticks, ticksAtZero);

    // A negative interval is stored as 0.
    t.timer.SetInterval(-5);
    EXPECT_EQ(t.timer.Interval(), 0);

    TTimer noHandler;
    noHandler.SetInterval(2);
    noHandler.SetEnabled(true);
    EXPECT_FALSE(noHandler.IsTicking());
}

TEST(TimerTest, OnlyRealChangesRestartTheCountdown) {
    CountingTimer t;
    t.timer.SetInterval(1000);
    t.timer.SetEnabled(true);
    // With a 1000 ms interval, a fresh countdown is above 950 ms and 120 ms of waiting takes it
    // below 900, so a restart shows as a jump back above 950.
    EXPECT_GT(t.timer.RemainingTime(), 950);
    QTest::qWait(120);
    const int before = t.timer.RemainingTime();
    ASSERT_LT(before, 900);

    t.timer.SetEnabled(true);
    t.timer.SetInterval(1000);
    EXPECT_LE(t.timer.RemainingTime(), before) << "same values leave the countdown running";

    t.timer.SetInterval(1001);
    EXPECT_GT(t.timer.RemainingTime(), 950) << "a new period restarts it";

    QTest::qWait(120);
    t.timer.SetEnabled(false);
    t.timer.SetEnabled(true);
    EXPECT_GT(t.timer.RemainingTime(), 950) << "switching off and on restarts it";
    EXPECT_EQ(t.ticks, 0);
}

TEST(TimerTest, AFailingHandlerDoesNotStopTheTimer) {
    TTimer timer;
    int ticks = 0;
    timer.SetOnTimer([&] {
        ++ticks;
        throw EAbort();
    });
    timer.SetInterval(2);
    timer.SetEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 5000));
    EXPECT_TRUE(timer.Enabled());
}
