/*
 * Runs the simulator's play, demo, campaign and endless commands in-process through RunSim and
 * judges them only by exit code, stdout and stderr. Refused arguments must give code 2, a reason
 * with the usage text on stderr, and nothing on stdout. For accepted runs code 0 is asserted
 * first, because only then is stdout worth parsing as JSON or searching. Outcomes are pinned for a
 * given level and loadout, so a change to the battle's balance can show up here too.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "PlayCommands.h"
#include "tools/SimCommand.h"

namespace lumo {
namespace {

using testing::Command;
using testing::Result;
using testing::RunSim;

TEST(PlayCommands, BadArgumentsAreRefusedWithTheirLimit) {
    struct Case {
        Command command;
        std::vector<std::string> args;
        const char* message;
    };
    // --aim and --autopilot appear in both orders, so the conflict must be found whichever comes
    // first. The demo row is refused with --aim alone, without --autopilot being typed. The seed
    // 2147483648 is one past the largest 32-bit signed value, so it must be refused rather than
    // wrapped.
    const Case cases[] = {
        {RunPlayCommand, {"play", "5", "--seconds", "1e9"}, "--seconds takes simulated seconds 0..86400"},
        {RunPlayCommand, {"play", "5", "--seconds", "-1"}, "--seconds takes"},
        {RunPlayCommand, {"play", "5", "--dt", "1e-30"}, "--dt takes seconds 0.001..0.05"},
        {RunPlayCommand, {"play", "5", "--dt", "0.06"}, "--dt takes"},
        {RunPlayCommand, {"play", "5", "--aim", "0.3", "--autopilot"}, "--aim and --autopilot are alternatives"},
        {RunPlayCommand, {"play", "5", "--autopilot", "--aim", "0.3"}, "--aim and --autopilot are alternatives"},
        {RunPlayCommand, {"play", "101"}, "play needs a level 1..100"},
        {RunDemoCommand, {"demo", "3", "--aim", "0.2"}, "alternatives"},
        {RunCampaignCommand, {"campaign", "--from"}, "--from takes a level 1..100"},
        {RunCampaignCommand, {"campaign", "--to"}, "--to takes a level 1..100"},
        {RunCampaignCommand, {"campaign", "--from", "0"}, "--from takes a level 1..100"},
        {RunCampaignCommand, {"campaign", "--from", "9", "--to", "3"}, "--from must not exceed --to"},
        {RunCampaignCommand, {"campaign", "--bogus"}, "unknown option '--bogus'"},
        {RunEndlessCommand, {"endless"}, "endless needs a run seed -2147483647..2147483647"},
        {RunEndlessCommand, {"endless", "2147483648"}, "endless needs a run seed"},
        {RunEndlessCommand, {"endless", "1", "--waves"}, "--waves takes a count 1..100000"},
        {RunEndlessCommand, {"endless", "1", "--waves", "0"}, "--waves takes a count 1..100000"},
        {RunEndlessCommand, {"endless", "1", "--chip"}, "--chip takes first or random"},
        {RunEndlessLevelCommand, {"endless-level", "0", "1", "--json"}, "endless-level needs"},
    };
    for (const Case& c : cases) {
        const Result r = RunSim(c.command, c.args);
        // The bare "endless" row has a single argument, so the label must not reach for a second
        // one.
        const std::string line = c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
        EXPECT_EQ(r.rc, 2) << line;
        // The search is for a part of the message, which lets some rows give the full limit and
        // others just the option's name.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << line << ": " << r.err;
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << line;
        EXPECT_TRUE(r.out.empty()) << line << ": " << r.out;
    }
}

// Stars belong to a win; the destroyed count may pass the level's count and the share says so.
TEST(PlayCommands, TheSummaryGivesStarsOnlyForAWin) {
    struct Case {
        std::vector<std::string> args;
        const char* state;
        int stars;
    };
    // The three rows cover the possible ends of a run: won, cut off by the time limit while still
    // playing, and lost. Only the first may carry stars.
    const Case cases[] = {
        {{"play", "1", "--autopilot", "--loadout", "25,25,25,25"}, "Won", 3},
        {{"play", "50", "--seconds", "4"}, "Playing", 0},
        {{"play", "50", "--autopilot", "--seconds", "60"}, "Lost", 0},  // a fresh turret against a big boss
    };
    for (const Case& c : cases) {
        const Result r = RunSim(RunPlayCommand, c.args);
        ASSERT_EQ(r.rc, 0) << c.args[1] << r.err;
        // Parsing the whole of stdout also proves that play prints one JSON document and nothing
        // around it.
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["state"], c.state) << c.args[1];
        EXPECT_EQ(j["stars"], c.stars) << c.args[1];
        const double share = j["destroyedShare"];
        EXPECT_GE(share, 0);
        EXPECT_LE(share, 1);
        // Cells added during a fight can push the destroyed count past the total. With 110
        // destroyed of 100 the share must stay at 1, not become 1.1.
        if (j["destroyed"].get<int>() >= j["totalCells"].get<int>()) {
            EXPECT_EQ(share, 1);
        }
    }
}

TEST(PlayCommands, TheCampaignTableAndDemoTellTheSameTruth) {
    // Limiting the range to level 50 leaves a single row, so the output parses as one document.
    // The options repeat the lost run of the test above, and the table must report the same state
    // and stars.
    const Result table = RunSim(RunCampaignCommand,
                                {"campaign", "--autopilot", "--from", "50", "--to", "50", "--seconds", "60", "--json"});
    ASSERT_EQ(table.rc, 0) << table.err;
    const auto row = nlohmann::json::parse(table.out);
    EXPECT_EQ(row["state"], "Lost");
    EXPECT_EQ(row["stars"], 0);

    // This is the level and loadout that play reports as won with three stars, here checked in the
    // demo's prose.
    const Result demo = RunSim(RunDemoCommand, {"demo", "1", "--loadout", "25,25,25,25"});
    ASSERT_EQ(demo.rc, 0) << demo.err;
    EXPECT_NE(demo.out.find("Won after"), std::string::npos);
    EXPECT_NE(demo.out.find("3 stars"), std::string::npos);
    EXPECT_NE(demo.out.find("cells destroyed"), std::string::npos);
    EXPECT_NE(demo.out.find("(cells the boss builds count too)"), std::string::npos);
}

// The largest seed wraps in the endless arithmetic instead of overflowing, and still plays.
TEST(PlayCommands, TheLargestSeedPlaysAnEndlessRun) {
    const Result r =
        RunSim(RunEndlessCommand, {"endless", "2147483647", "--waves", "2", "--autopilot", "--loadout", "25,25,25,25"});
    ASSERT_EQ(r.rc, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    int waves = 0;
    nlohmann::json last;
    while (std::getline(lines, line)) {
        last = nlohmann::json::parse(line);
        // Output is one JSON object per line. Those with a "wave" key are counted, and the last
        // line of all must report the same number as cleared.
        if (last.contains("wave")) waves++;
    }
    EXPECT_EQ(waves, 2);
    EXPECT_EQ(last["cleared"], 2);
}

}  // namespace
}  // namespace lumo
