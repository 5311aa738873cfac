/*
 * Pins the number sequence of Random and the limits of its draws. Equal seeds must give equal
 * sequences, so the tests compare either two generators draw by draw or one generator with known
 * values. The remaining tests check ranges over many draws, including bounds that leave no choice.
 */
#include <gtest/gtest.h>

#include <limits>

#include "shared/Random.h"

namespace lumo {
namespace {

TEST(Random, SeedZeroGivesThePublishedFirstValue) {
    Random r(0);
    EXPECT_EQ(r.Next(), 1559595546);
}

TEST(Random, NegativeSeedIsItsAbsoluteValue) {
    Random a(12345), b(-12345);
    for (int i = 0; i < 100; i++) ASSERT_EQ(a.Next(), b.Next()) << "draw " << i;
}

TEST(Random, MostNegativeSeedIsTakenAsIntMax) {
    // The minimum int32_t has no positive counterpart in 32 bits, so the absolute value rule
    // cannot apply to it.
    Random a(std::numeric_limits<int32_t>::min()), b(std::numeric_limits<int32_t>::max());
    for (int i = 0; i < 100; i++) ASSERT_EQ(a.Next(), b.Next()) << "draw " << i;
}

// Values of the reference implementation; seeds above 161,803,398 exercise the wrapping arithmetic.
TEST(Random, KnownSequences) {
    struct Case { int32_t seed; int32_t first[3]; };
    const Case cases[] = {
        {0, {1559595546, 1755192844, 1649316166}},
        {1, {534011718, 237820880, 1002897798}},
        {42, {1434747710, 302596119, 269548474}},
    };
    for (const auto& c : cases) {
        Random r(c.seed);
        for (int i = 0; i < 3; i++) EXPECT_EQ(r.Next(), c.first[i]) << "seed " << c.seed << " draw " << i;
    }
}

TEST(Random, LargeSeedsStayInRange) {
    for (int32_t seed : {161803398, 161803399, 1000000000, 2147483647}) {
        Random r(seed);
        for (int i = 0; i < 1000; i++) {
            const int32_t v = r.Next();
            ASSERT_GE(v, 0);
            ASSERT_LT(v, std::numeric_limits<int32_t>::max());
            // Drawn from the same generator as the integers, so both kinds of draw are checked
            // while interleaved.
            const double d = r.NextDouble();
            ASSERT_GE(d, 0.0);
            ASSERT_LT(d, 1.0);
        }
    }
}

TEST(Random, RangesAndDegenerateArguments) {
    Random r(7);
    for (int i = 0; i < 2000; i++) {
        const int a = r.Next(10);
        ASSERT_GE(a, 0);
        ASSERT_LT(a, 10);
        // The upper bound is exclusive: the values allowed here are -3 to 3.
        const int b = r.Next(-3, 4);
        ASSERT_GE(b, -3);
        ASSERT_LT(b, 4);
    }
    // With no room to draw from, the lower bound comes back: 0 for a zero or negative limit, 5 for
    // the empty range from 5 to 5.
    EXPECT_EQ(r.Next(0), 0);
    EXPECT_EQ(r.Next(-5), 0);
    EXPECT_EQ(r.Next(5, 5), 5);
    // The width of this range is 4294967295, which does not fit in int32_t.
    const int big = r.Next(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    (void)big;  // the large-range path must not trap
}

}  // namespace
}  // namespace lumo
