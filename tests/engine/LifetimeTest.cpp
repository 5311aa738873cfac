#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Lifetime.h"

namespace lumo {
namespace {

// Services that write their starts and stops into one log.
struct LifetimeTest : testing::Test {
    std::vector<std::string> log;
    Lifetime::Step Note(std::string what) {
        return [this, what] { log.push_back(what); };
    }
    void StartNamed(Lifetime& l, const std::string& name) { l.Start(name, Note("+" + name), Note("-" + name)); }
};

TEST_F(LifetimeTest, StopsInExactReverseOfTheStarts) {
    Lifetime l;
    for (const char* name : {"save", "audio", "scene", "sdk"}) StartNamed(l, name);
    EXPECT_EQ(l.Names(), (std::vector<std::string>{"save", "audio", "scene", "sdk"}));
    l.Stop();
    EXPECT_EQ(log, (std::vector<std::string>{"+save", "+audio", "+scene", "+sdk", "-sdk", "-scene", "-audio", "-save"}));
    EXPECT_FALSE(l.Running());
}

TEST_F(LifetimeTest, EmptyStepsAreSkippedAndASecondStopDoesNothing) {
    Lifetime l;
    l.Start("clock", {}, Note("-clock"));
    l.Start("marker", Note("+marker"), {});
    l.Stop();
    l.Stop();
    EXPECT_EQ(log, (std::vector<std::string>{"+marker", "-clock"}));
}

// A service started after a stop is a new lifetime: only it stops the next time.
TEST_F(LifetimeTest, StartsAgainAfterAStopAndStopsWhenDestroyed) {
    {
        Lifetime l;
        StartNamed(l, "a");
        l.Stop();
        StartNamed(l, "b");
    }
    EXPECT_EQ(log, (std::vector<std::string>{"+a", "-a", "+b", "-b"}));
}

}  // namespace
}  // namespace lumo
