/*
 * Exercises FrameTracker, which keeps an outer window size set while the window frame is unknown
 * and later turns it into a client size. A size set with a known frame clears anything kept. Sizes
 * set without one are kept per side: OuterSize reports them, and TakeClientSize applies them once
 * by subtracting the frame's extra. LookAgain counts looks for a frame that may come late, up to
 * kFrameChecks, then drops the kept size and the pending placement; Shown starts the count again.
 */
#include <gtest/gtest.h>

#include "toolkit/frame_tracker.h"

TEST(FrameTrackerTest, KeepsOuterSizesOnlyUntilTheFrameIsKnown) {
    FrameTracker tracker;
    EXPECT_FALSE(tracker.Waiting());
    EXPECT_EQ(tracker.TakeClientSize({300, 200}, {10, 30}), std::nullopt) << "nothing kept";

    tracker.SetWidth(400, /*frameKnown=*/true);
    tracker.SetHeight(250, /*frameKnown=*/true);
    EXPECT_FALSE(tracker.Waiting()) << "a known frame was already taken off";

    tracker.SetWidth(400, false);
    EXPECT_TRUE(tracker.Waiting());
    // Only the width is kept, so the height comes from the size passed in: 400 by 200.
    EXPECT_EQ(tracker.OuterSize({300, 200}), QSize(400, 200));
    tracker.SetHeight(250, false);
    EXPECT_EQ(tracker.OuterSize({300, 200}), QSize(400, 250));

    // Each kept side minus the frame's extra: 400 - 10 = 390 and 250 - 30 = 220.
    EXPECT_EQ(tracker.TakeClientSize({400, 250}, {10, 30}), QSize(390, 220));
    EXPECT_FALSE(tracker.Waiting()) << "applied once, then forgotten";
    EXPECT_EQ(tracker.TakeClientSize({390, 220}, {10, 30}), std::nullopt);

    tracker.SetWidth(400, false);
    tracker.SetWidth(420, true);
    EXPECT_FALSE(tracker.Waiting()) << "a later size set with the frame known replaces the kept one";
}

TEST(FrameTrackerTest, AppliesOnlyTheKeptSideAndNeverGoesNegative) {
    struct Case {
        int width, height;
        QSize client, extra, expected;
    };
    // A side of -1 is left unset and keeps the client's value; the third case gives 5 - 10 and 20
    // - 30, both held at 0.
    const Case cases[] = {
        {400, -1, {300, 200}, {10, 30}, {390, 200}},
        {-1, 250, {300, 200}, {10, 30}, {300, 220}},
        {5, 20, {300, 200}, {10, 30}, {0, 0}},
    };
    for (const Case& c : cases) {
        FrameTracker tracker;
        if (c.width >= 0)
            tracker.SetWidth(c.width, false);
        if (c.height >= 0)
            tracker.SetHeight(c.height, false);
        EXPECT_EQ(tracker.TakeClientSize(c.client, c.extra), c.expected) << c.width << "x" << c.height;
    }
}

TEST(FrameTrackerTest, LooksForALateFrameABoundedNumberOfTimes) {
    FrameTracker tracker;
    tracker.SetWidth(400, false);
    tracker.SetPlacementPending(true);
    for (int look = 0; look < FrameTracker::kFrameChecks; ++look)
        ASSERT_TRUE(tracker.LookAgain(/*frameMayComeLate=*/true)) << look;
    EXPECT_TRUE(tracker.Waiting()) << "still waiting while it looks";
    EXPECT_FALSE(tracker.LookAgain(true)) << "gives up after the last look";
    EXPECT_FALSE(tracker.Waiting()) << "giving up lets what was set stand";
    EXPECT_FALSE(tracker.PlacementPending());

    tracker.SetHeight(300, false);
    EXPECT_FALSE(tracker.LookAgain(true)) << "the count holds until the window is shown again";
    tracker.Shown();
    tracker.SetHeight(300, false);
    EXPECT_TRUE(tracker.LookAgain(true)) << "a new showing looks afresh";
}

TEST(FrameTrackerTest, WithoutLateFramesTheFirstFramelessPaintingEndsTheWait) {
    FrameTracker tracker;
    tracker.SetHeight(300, false);
    tracker.SetPlacementPending(true);
    EXPECT_FALSE(tracker.LookAgain(/*frameMayComeLate=*/false));
    EXPECT_FALSE(tracker.Waiting());
    // With nothing kept, the size passed in comes back unchanged.
    EXPECT_EQ(tracker.OuterSize({200, 100}), QSize(200, 100));
}
