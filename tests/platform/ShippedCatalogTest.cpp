/*
 * Compares the gift codes in the shipped configuration with a hand-written table of rewards, so a
 * code that is added, dropped or changed fails here. The JSON file is read from the source tree,
 * DesktopSettings splits it into codes, and RewardParser turns the reward JSON of each code into
 * rewards. Both sides are then compared as text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/desktop/DesktopSettings.h"
#include "progress/ItemIds.h"
#include "progress/RewardParser.h"
#include "shared/Log.h"

namespace lumo {
namespace {

// What each code of the shipped desktop catalog promises a player, in item ids and amounts.
// EMPTYBOX is the catalog's deliberately empty box: it must give nothing.
const std::map<std::string, std::vector<Reward>> Promised = {
    {"LUMO2026", {{ItemIds::Coin, 500}}},
    {"VELDRIX", {{ItemIds::Emp, 2}, {ItemIds::Orbital, 1}}},
    {"STARTER", {{ItemIds::Coin, 200}, {ItemIds::Emp, 1}, {ItemIds::Freeze, 1}}},
    {"LAUNCHDAY", {{ItemIds::Coin, 1000}}},
    {"BETA", {{ItemIds::Coin, 300}}},
    {"ONEOFF", {{ItemIds::Coin, 50}}},
    {"EMPTYBOX", {}},
};

// Without LUMO_SOURCE_DIR the path starts at the working directory. A file that can't be opened
// gives an empty string, which the test turns into a clear failure.
std::string ShippedConfig() {
    const char* src = std::getenv("LUMO_SOURCE_DIR");
    std::ifstream in(std::string(src ? src : ".") + "/assets/config/tvsdk_direct_config.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// STARTER becomes "{1 x200, 100 x1, 101 x1}" and an empty list "{}". Order counts, so the table
// must list rewards in the order the parser returns them.
std::string Describe(const std::vector<Reward>& rewards) {
    std::string s;
    for (const Reward& r : rewards) s += (s.empty() ? "" : ", ") + std::to_string(r.itemId) + " x" + std::to_string(r.amount);
    return "{" + s + "}";
}

TEST(ShippedCatalog, EveryCodeParsesToTheRewardsItNames) {
    const std::string config = ShippedConfig();
    ASSERT_FALSE(config.empty()) << "the shipped SDK configuration was not found (LUMO_SOURCE_DIR)";
    const auto settings = DesktopSdk::DesktopSettings::Parse(config);
    ASSERT_EQ(settings.codes.size(), Promised.size()) << "a code was added or removed: say here what it gives";
    std::vector<std::string> skipped;
    Log::SetCapture([&](LogLevel, const std::string& line) { skipped.push_back(line); });
    for (const DesktopSdk::CatalogCode& c : settings.codes) {
        const auto want = Promised.find(c.code);
        ASSERT_NE(want, Promised.end()) << c.code << " is not in the table of promised rewards";
        // Drops the lines of the previous code, so what is captured next belongs to this one.
        skipped.clear();
        EXPECT_EQ(Describe(RewardParser::ParseServer(c.rewardJson)), Describe(want->second)) << c.code << ": " << c.rewardJson;
        if (!want->second.empty()) {
            // The message is evaluated only when the expectation fails, so front() is never called
            // on an empty list.
            EXPECT_TRUE(skipped.empty()) << c.code << " has entries the parser skips: " << skipped.front();
        }
    }
    Log::SetCapture(nullptr);
}

}  // namespace
}  // namespace lumo
