#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screens/RecommendedPower.h"

namespace lumo {
namespace {

struct LineCase {
    int level;
    std::vector<int> upgrades;
    std::string line;
};

TEST(RecommendedPower, TheLineSetsWhatTheLevelAsksAgainstThePlayersPower) {
    // Sector 01 is won by the autopilot with no upgrades at all, so it asks for a new save's power.
    const LineCase cases[] = {
        {1, {0, 0, 0, 0}, "RECOMMENDED POWER 4 \u2014 YOURS 4"},
        {1, {3, 0, 0, 1}, "RECOMMENDED POWER 4 \u2014 YOURS 8"},
        {0, {0, 0, 0, 0}, ""},
        {101, {25, 25, 25, 25}, ""},
    };
    for (const LineCase& c : cases) EXPECT_EQ(RecommendedPower::Line(c.level, c.upgrades), c.line) << c.level;
}

TEST(RecommendedPower, EveryLevelAsksForAnEvenLoadoutOrSaysMax) {
    int unwinnable = 0;
    for (int level = 1; level <= 100; ++level) {
        const int need = RecommendedPower::For(level);
        if (need == 0) {
            ++unwinnable;
            EXPECT_NE(RecommendedPower::Line(level, {0, 0, 0, 0}).find("POWER MAX"), std::string::npos) << level;
            continue;
        }
        EXPECT_EQ(need % 4, 0) << level;
        EXPECT_GE(need, 4) << level;
        EXPECT_LE(need, RecommendedPower::Of({25, 25, 25, 25})) << level;
    }
    // The autopilot wins most of the campaign at full upgrades.
    EXPECT_LT(unwinnable, 20);
    EXPECT_EQ(RecommendedPower::Of({25, 25, 25, 25}), 104);
}

}  // namespace
}  // namespace lumo
