// The integer rounding against the x87 itself, operation by operation.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "drawing/extended_rounding.h"
#include "tests/drawing/x87_reference.h"

namespace {

// The 11 bits a double drops from a 64-bit significand are exactly one half:
// the second rounding of the ratio is a tie.
bool SecondRoundingTies(int w, int h) {
    // The quotient is formed in long double. frexp scales it into [0.5, 1) and ldexp by 64 moves
    // its 64-bit significand into an integer. The low 11 bits of that integer are the ones a
    // double drops, and 0x400 is the top one of them alone: exactly half a double step.
    const long double q = static_cast<long double>(w) / static_cast<long double>(h);
    int exponent = 0;
    const long double fraction = std::frexp(q, &exponent);
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    return (significand & 0x7FF) == 0x400;
}

// ExtendedRatio must equal the x87 result bit for bit over a million seeded random sides, some of
// them negated. bit_cast makes even the sign of a zero count.
TEST(ExtendedRounding, RatiosMatchTheX87BitForBit) {
    if (!x87::Available())
        GTEST_SKIP() << "no 80-bit long double on this target";
    x87::SideSource source(20261212);
    int ties = 0;
    int differFromOneRounding = 0;
    for (int n = 0; n < 1000000; ++n) {
        int w = 0, h = 0;
        source.Picture(w, h);
        if (source.Pick(8) == 0)
            w = -w;
        const double expected = x87::Ratio(w, h);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(ExtendedRatio(w, h)), std::bit_cast<std::uint64_t>(expected))
            << w << " / " << h;
        ties += SecondRoundingTies(w, h);
        // Counts the ratios where a single double division differs from the x87's two roundings.
        differFromOneRounding += expected != static_cast<double>(w) / h;
    }
    // Both roundings really were exercised, including the cases where rounding
    // twice gives another double than rounding once.
    EXPECT_GT(ties, 100);
    EXPECT_GT(differFromOneRounding, 10);
}

TEST(ExtendedRounding, SmallRatiosMatchTheX87Exhaustively) {
    if (!x87::Available())
        GTEST_SKIP() << "no 80-bit long double on this target";
    // Every w in 0..600 against every h in 1..600, which is 360,600 pairs; h starts at 1 so that
    // no division is by zero.
    for (int w = 0; w <= 600; ++w)
        for (int h = 1; h <= 600; ++h)
            ASSERT_EQ(ExtendedRatio(w, h), x87::Ratio(w, h)) << w << " / " << h;
}

TEST(ExtendedRounding, TruncatedQuotientsAndProductsMatchTheX87) {
    if (!x87::Available())
        GTEST_SKIP() << "no 80-bit long double on this target";
    x87::SideSource source(7);
    // The truncated quotient and product of a random side, sometimes negated, by a real x87 ratio
    // must match the x87 results.
    for (int n = 0; n < 1000000; ++n) {
        int w = 0, h = 0;
        source.Picture(w, h);
        const double a = x87::Ratio(w, h);
        int side = source.Side();
        if (source.Pick(8) == 0)
            side = -side;
        ASSERT_EQ(TruncExtendedQuotient(side, a), x87::TruncQuotient(side, a)) << side << " / " << w << ":" << h;
        ASSERT_EQ(TruncExtendedProduct(side, a), x87::TruncProduct(side, a)) << side << " * " << w << ":" << h;
    }
}

TEST(ExtendedRounding, EdgesOfTheRange) {
    struct Case {
        int side;
        double a;
        std::int64_t quotient, product;
    };
    // Worked: (2^31 − 1)^2 = 2^62 − 2^32 + 1 = 4611686014132420609, which fits in int64, and 1 /
    // 2^−31 = 2^31. Truncation goes toward zero, so −7 / 2 = −3.5 gives −3 and 1 × 2^−31 gives 0.
    // The negative quotient saturates to −INT64_MAX, not INT64_MIN.
    const Case cases[] = {
        {0, 3.0, 0, 0},
        {1, 1.0, 1, 1},
        {-7, 2.0, -3, -14},
        {2147483647, 1.0, 2147483647, 2147483647},
        {-2147483647 - 1, 1.0, -2147483647 - 1, -2147483647 - 1},
        {2147483647, 2147483647.0, 1, 4611686014132420609},
        {1, std::ldexp(1.0, -31), std::int64_t{1} << 31, 0},
        // Past 2^63 the quotient saturates rather than wrapping.
        {2147483647, std::ldexp(1.0, -40), INT64_MAX, 0},
        {-2147483647, std::ldexp(1.0, -40), -INT64_MAX, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TruncExtendedQuotient(c.side, c.a), c.quotient) << c.side << " / " << c.a;
        EXPECT_EQ(TruncExtendedProduct(c.side, c.a), c.product) << c.side << " * " << c.a;
    }
    EXPECT_EQ(ExtendedRatio(0, 5), 0.0);
    EXPECT_EQ(ExtendedRatio(2147483647, 1), 2147483647.0);
    // 1 / −2^31 is exact: −2^−31.
    EXPECT_EQ(ExtendedRatio(1, -2147483647 - 1), -std::ldexp(1.0, -31));
    EXPECT_EQ(ExtendedRatio(1, 3), 1.0 / 3.0);
}

}  // namespace
