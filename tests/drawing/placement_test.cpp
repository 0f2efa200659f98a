/*
 * Checks PlacementRect, which fits a w × h picture into a cw × ch box under the centre,
 * proportional and stretch flags and returns the rectangle it is drawn in. It is compared with
 * hand-worked examples and with a table recorded from 80-bit x87 arithmetic. Where the target has
 * that arithmetic, it is also compared directly with the x87 reference on a million random cases.
 * A double-only version of the proportional rule sits beside these to prove the tables depend on
 * extended precision, and a disabled test writes the recorded table again.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "drawing/placement.h"
#include "tests/drawing/x87_reference.h"

namespace {

// The flags are {centre, proportional, stretch}, the same order FlagsOf builds from bits 1, 2 and
// 4.
constexpr TPlacementFlags kThumbnail{true, true, false};
constexpr TPlacementFlags kWindow{true, true, true};
constexpr TPlacementFlags kCenterOnly{true, false, false};
constexpr TPlacementFlags kStretchCenter{true, false, true};
constexpr TPlacementFlags kNone{false, false, false};
constexpr TPlacementFlags kProportionalOnly{false, true, false};
constexpr TPlacementFlags kStretchOnly{false, false, true};

// After the flags, the expected rectangle is given as width, height, left, top.
struct Case {
    const char* use;
    int w, h, cw, ch;
    TPlacementFlags flags;
    int width, height, left, top;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.use << " " << c.w << "x" << c.h << " in " << c.cw << "x" << c.ch;
}

QRect Expected(const Case& c) { return QRect(c.left, c.top, c.width, c.height); }

class Placement : public ::testing::TestWithParam<Case> {};

// A 100 × 50 picture in 160 × 120 without stretch keeps its size and is centred at ((160 − 100)/2,
// (120 − 50)/2) = (30, 35). A 300 × 400 picture is taller, so it takes the full height 120 and
// width trunc(120 × 0.75) = 90, at left (160 − 90)/2 = 35. Centring divides with truncation toward
// zero, so a spare of −1 gives 0, −3 gives −1, and 201 wide in 100 gives −50.
TEST_P(Placement, GivesTheRectangle) {
    const Case& c = GetParam();
    // Compared as a QRect, so any difference in position or size fails.
    EXPECT_EQ(PlacementRect(c.w, c.h, c.cw, c.ch, c.flags), Expected(c));
}

// Every worked example the viewer was designed against; w = h = 0 is an empty picture.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, Placement, ::testing::Values(
    Case{"thumbnail", 320, 240, 160, 120, kThumbnail, 160, 120, 0, 0},
    Case{"thumbnail", 100, 50, 160, 120, kThumbnail, 100, 50, 30, 35},
    Case{"thumbnail", 160, 120, 160, 120, kThumbnail, 160, 120, 0, 0},
    Case{"thumbnail", 161, 120, 160, 120, kThumbnail, 160, 119, 0, 0},
    Case{"thumbnail", 160, 121, 160, 120, kThumbnail, 160, 120, 0, 0},
    Case{"thumbnail", 159, 121, 160, 120, kThumbnail, 157, 120, 1, 0},
    Case{"thumbnail", 300, 400, 160, 120, kThumbnail, 90, 120, 35, 0},
    Case{"thumbnail", 1000, 1500, 160, 120, kThumbnail, 79, 120, 40, 0},
    Case{"thumbnail", 200, 200, 160, 120, kThumbnail, 120, 120, 20, 0},
    Case{"thumbnail", 1000, 100, 160, 120, kThumbnail, 160, 16, 0, 52},
    Case{"thumbnail", 1920, 1080, 160, 120, kThumbnail, 160, 90, 0, 15},
    Case{"thumbnail", 1080, 1920, 160, 120, kThumbnail, 67, 120, 46, 0},
    Case{"thumbnail", 3000, 2000, 160, 120, kThumbnail, 160, 106, 0, 7},
    Case{"thumbnail", 1, 1000, 160, 120, kThumbnail, 0, 120, 80, 0},
    Case{"thumbnail", 0, 0, 160, 120, kThumbnail, 0, 0, 80, 60},
    Case{"window", 100, 50, 160, 120, kWindow, 160, 80, 0, 20},
    Case{"window", 50, 50, 160, 120, kWindow, 120, 120, 20, 0},
    Case{"window", 2, 3, 160, 120, kWindow, 79, 120, 40, 0},
    Case{"window", 400, 300, 200, 100, kWindow, 133, 100, 33, 0},
    Case{"window", 640, 480, 632, 446, kWindow, 594, 446, 19, 0},
    Case{"window", 10, 3, 100, 100, kWindow, 100, 29, 0, 35},
    Case{"window", 3, 10, 100, 100, kWindow, 29, 100, 35, 0},
    Case{"window", 790, 136, 904, 136, kWindow, 789, 136, 57, 0},
    Case{"window", 0, 0, 200, 100, kWindow, 200, 100, 0, 0},
    Case{"window", 640, 480, 100, 0, kWindow, 0, 0, 50, 0},
    Case{"center only", 201, 50, 100, 100, kCenterOnly, 201, 50, -50, 25},
    Case{"stretch+center", 10, 3, 100, 100, kStretchCenter, 100, 100, 0, 0}));

// Cases beyond the examples: flags off, zero sides, odd spares, huge pictures.
INSTANTIATE_TEST_SUITE_P(MoreCases, Placement, ::testing::Values(
    Case{"no flags", 500, 400, 160, 120, kNone, 500, 400, 0, 0},
    Case{"no flags, empty", 0, 0, 160, 120, kNone, 0, 0, 0, 0},
    Case{"proportional only", 320, 240, 100, 100, kProportionalOnly, 100, 75, 0, 0},
    Case{"proportional only, small", 20, 10, 100, 100, kProportionalOnly, 20, 10, 0, 0},
    Case{"stretch only", 20, 10, 100, 50, kStretchOnly, 100, 50, 0, 0},
    Case{"center only, odd spare", 10, 10, 21, 20, kCenterOnly, 10, 10, 5, 5},
    Case{"center only, -1 spare", 101, 99, 100, 100, kCenterOnly, 101, 99, 0, 0},
    Case{"center only, -3 spare", 103, 103, 100, 100, kCenterOnly, 103, 103, -1, -1},
    Case{"zero width picture stretched", 0, 50, 160, 120, kWindow, 160, 120, 0, 0},
    Case{"zero height picture", 50, 0, 160, 120, kThumbnail, 50, 0, 55, 60},
    Case{"box of no width", 640, 480, 0, 100, kWindow, 0, 0, 0, 50},
    Case{"box of no size", 640, 480, 0, 0, kWindow, 0, 0, 0, 0},
    Case{"thumbnail, tall 1 wide", 1, 121, 160, 120, kThumbnail, 0, 120, 80, 0},
    Case{"window, 1x1 enlarged", 1, 1, 160, 120, kWindow, 120, 120, 20, 0},
    Case{"window, huge", 2147483647, 1, 1920, 1080, kWindow, 1920, 0, 0, 540},
    Case{"window, huge tall", 1, 2147483647, 1920, 1080, kWindow, 0, 1080, 960, 0},
    Case{"center only, huge", 2147483647, 10, 100, 100, kCenterOnly, 2147483647, 10, -1073741773, 45},
    // Extended and double arithmetic disagree on these (see the test below).
    Case{"window", 1, 3, 160, 120, kWindow, 39, 120, 60, 0},
    Case{"window", 1, 3, 100, 300, kWindow, 99, 300, 0, 0},
    Case{"window", 1, 5, 100, 1000, kWindow, 100, 499, 0, 250},
    Case{"window", 640, 480, 1000, 480, kWindow, 639, 480, 180, 0},
    Case{"window", 1280, 800, 640, 600, kWindow, 640, 399, 0, 100},
    Case{"thumbnail", 1000, 1500, 160, 150, kThumbnail, 99, 150, 30, 0}));

// The same rule carried out in 64-bit doubles only: what the viewer must not do.
QRect DoubleOnlyPlacement(int w, int h, int cw, int ch) {
    // Follows the kWindow rule. A wider picture fills the box width first and any other picture
    // the height, with the other side taken as the truncated quotient or product. If that side
    // overflows the box, the roles swap. Centring halves the spare with integer division, and
    // callers pass only positive sides.
    const double a = double(w) / double(h);
    int nw, nh;
    if (w > h) {
        nw = cw;
        nh = int(std::trunc(cw / a));
        if (nh > ch) {
            nh = ch;
            nw = int(std::trunc(ch * a));
        }
    } else {
        nh = ch;
        nw = int(std::trunc(ch * a));
        if (nw > cw) {
            nw = cw;
            nh = int(std::trunc(cw / a));
        }
    }
    return QRect((cw - nw) / 2, (ch - nh) / 2, nw, nh);
}

// Each of these cases tells the extended rule apart from double arithmetic, so
// the table above really pins down the precision.
TEST(Placement, CasesWhereDoublesDifferAreCovered) {
    const Case cases[] = {
        {"window", 2, 3, 160, 120, kWindow, 79, 120, 40, 0},
        {"thumbnail", 1000, 1500, 160, 120, kThumbnail, 79, 120, 40, 0},
        {"window", 10, 3, 100, 100, kWindow, 100, 29, 0, 35},
        {"window", 3, 10, 100, 100, kWindow, 29, 100, 35, 0},
        {"window", 790, 136, 904, 136, kWindow, 789, 136, 57, 0},
        {"window", 1, 3, 160, 120, kWindow, 39, 120, 60, 0},
        {"window", 1, 3, 100, 300, kWindow, 99, 300, 0, 0},
        {"window", 1, 5, 100, 1000, kWindow, 100, 499, 0, 250},
        {"window", 640, 480, 1000, 480, kWindow, 639, 480, 180, 0},
        {"window", 1280, 800, 640, 600, kWindow, 640, 399, 0, 100},
        {"thumbnail", 1000, 1500, 160, 150, kThumbnail, 99, 150, 30, 0},
    };
    // Each row must come out right under the extended rule and wrong under doubles; a row that
    // doubles also got right would prove nothing about precision.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        EXPECT_EQ(PlacementRect(c.w, c.h, c.cw, c.ch, c.flags), Expected(c));
        EXPECT_NE(DoubleOnlyPlacement(c.w, c.h, c.cw, c.ch), Expected(c));
    }
}

// Rows recorded on x86-64 from the 80-bit rule: picture and box sides, flags
// (1 centre, 2 proportional, 4 stretch) and the rectangle. Most are cases where
// double arithmetic gives another rectangle, so they pin down the rounding on
// targets without an 80-bit long double.
struct Recorded {
    int w, h, cw, ch, flags;
    int left, top, width, height;
};

// The rows come from the included file written by DISABLED_RecordX87Table, in this struct's field
// order.
const Recorded kRecorded[] = {
#include "tests/drawing/placement_x87_table.inc"
};

TPlacementFlags FlagsOf(int bits) { return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0}; }

TEST(Placement, MatchesTheRecordedX87Table) {
    // The recorder writes 2000 rows, so more than 1000 catches an empty or cut-short include.
    ASSERT_GT(std::size(kRecorded), 1000u);
    for (const Recorded& r : kRecorded) {
        const QRect expected(r.left, r.top, r.width, r.height);
        EXPECT_EQ(PlacementRect(r.w, r.h, r.cw, r.ch, FlagsOf(r.flags)), expected)
            << r.w << "x" << r.h << " in " << r.cw << "x" << r.ch << " flags " << r.flags;
        // Where x87 arithmetic exists, the reference itself is checked against the recording as
        // well.
        if (x87::Available()) {
            EXPECT_EQ(x87::Placement(r.w, r.h, r.cw, r.ch, FlagsOf(r.flags)), expected);
        }
    }
}

struct RandomCase {
    int w, h, cw, ch;
    TPlacementFlags flags;
};

// When Pick(50) gives 0 the picture is empty, and when Pick(30) gives 0 a box side is zero, so the
// random cases include the empty ones.
RandomCase NextCase(x87::SideSource& source) {
    RandomCase c{};
    source.Picture(c.w, c.h);
    if (source.Pick(50) == 0)
        c.w = c.h = 0;
    c.cw = source.Pick(30) == 0 ? 0 : source.Side();
    c.ch = source.Pick(30) == 0 ? 0 : source.Side();
    c.flags = source.Flags();
    return c;
}

bool DoublesDiffer(const RandomCase& c) {
    // The double-only rule applies only when scaling happens, meaning proportional is on and
    // either stretch is on or the picture exceeds the box. It also always centres, so other cases
    // are not counted as differing.
    const bool scaled = c.flags.proportional && (c.flags.stretch || c.w > c.cw || c.h > c.ch);
    return scaled && c.flags.center && c.w > 0 && c.h > 0 &&
           DoubleOnlyPlacement(c.w, c.h, c.cw, c.ch) != x87::Placement(c.w, c.h, c.cw, c.ch, c.flags);
}

TEST(Placement, MatchesTheX87RuleOnARandomTable) {
    if (!x87::Available())
        GTEST_SKIP() << "no 80-bit long double on this target";
    x87::SideSource source(15);
    int doublesDiffer = 0;
    for (int n = 0; n < 1000000; ++n) {
        const RandomCase c = NextCase(source);
        ASSERT_EQ(PlacementRect(c.w, c.h, c.cw, c.ch, c.flags), x87::Placement(c.w, c.h, c.cw, c.ch, c.flags))
            << c.w << "x" << c.h << " in " << c.cw << "x" << c.ch;
        doublesDiffer += DoublesDiffer(c);
    }
    // At least 500 of the million cases must be ones where doubles differ, or the run would not
    // reach the rounding at all.
    EXPECT_GT(doublesDiffer, 500);
}

// Writes the recorded table; run with --gtest_also_run_disabled_tests on x86-64
// to make it again.
TEST(Placement, DISABLED_RecordX87Table) {
    // The table must come from real 80-bit arithmetic.
    ASSERT_TRUE(x87::Available());
    QFile out(QUIMBLY_SOURCE_DIR "/tests/drawing/placement_x87_table.inc");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    x87::SideSource source(20261212);
    int differing = 0;
    int plain = 0;
    // Runs until 1500 differing and 500 plain rows are written. The post-increment writes a row
    // while its kind is below quota and skips it afterwards, so exactly 2000 rows come out.
    while (differing < 1500 || plain < 500) {
        const RandomCase c = NextCase(source);
        const bool differs = DoublesDiffer(c);
        if (differs ? differing++ >= 1500 : plain++ >= 500)
            continue;
        const QRect r = x87::Placement(c.w, c.h, c.cw, c.ch, c.flags);
        // The same bit packing that FlagsOf reverses.
        const int bits = int(c.flags.center) | int(c.flags.proportional) << 1 | int(c.flags.stretch) << 2;
        // Each row follows Recorded's order: the four sides, the flag bits, then left, top, width
        // and height.
        out.write(QString::asprintf("{%d, %d, %d, %d, %d, %d, %d, %d, %d},\n", c.w, c.h, c.cw, c.ch, bits,
                                       r.left(), r.top(), r.width(), r.height())
                      .toUtf8());
    }
}

}  // namespace
