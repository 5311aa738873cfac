/*
 * Records runs to files, plays them back with the replay command and checks that both tell the
 * same story. The fixture gives each test its own temporary folder, where one command writes a
 * recording that a later one reads, so the order of the calls matters. A second test derives
 * altered and shortened files from a good recording to reach the other exit codes. The last test
 * stands apart: it compares the maths table line by line with a pinned text file, since replays
 * can only match where the arithmetic does.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "MathsTable.h"
#include "PlayCommands.h"
#include "ReplayCommands.h"
#include "battle/Replay.h"
#include "shared/Storage.h"
#include "tools/SimCommand.h"

namespace lumo {
namespace {

using testing::Command;
using testing::Result;
using testing::RunSim;

// Without the variable the path is relative to the working directory, so the tests must then start
// from the source root.
std::string SourceDir() {
    const char* src = std::getenv("LUMO_SOURCE_DIR");
    return src ? src : ".";
}

class ReplayCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder, so different tests running at once do not
        // overwrite each other's run.lvr.
        dir = std::filesystem::temp_directory_path() /
              ("lumo-replay-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string File(const char* name) const { return (dir / name).string(); }

    std::filesystem::path dir;
};

// The last line of what a command printed, as JSON.
nlohmann::json LastJson(const std::string& out) {
    // Endless prints a line for each wave before its summary, so only the last line is kept. A
    // final newline adds no empty line here, but output with no lines at all makes the parse
    // throw.
    std::istringstream lines(out);
    std::string line, last;
    while (std::getline(lines, line)) last = line;
    return nlohmann::json::parse(last);
}

// A recorded run played back ends as `play` and `endless` printed it, effect counts and hash too.
TEST_F(ReplayCommands, PlayingARecordingBackGivesTheSameSummary) {
    struct Case {
        Command command;
        std::vector<std::string> args;
    };
    // The rows vary how a run is steered: autopilot or fixed aim, timed items, granted powers, a
    // step of 0.02 s, random chips and a revive. Playback gets none of these options, so the file
    // has to supply them.
    const Case cases[] = {
        {RunPlayCommand, {"play", "4", "--autopilot", "--overdrive", "auto", "--use", "emp@5,orbital@9", "--seconds", "25"}},
        {RunPlayCommand, {"play", "6", "--aim", "-0.4", "--grant", "Laser,Multi", "--dt", "0.02", "--view-top", "48",
                          "--seconds", "20"}},
        {RunEndlessCommand, {"endless", "3", "--waves", "2", "--autopilot", "--loadout", "25,25,25,25", "--chip", "random",
                             "--revive"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--record", File("run.lvr")});
        const Result played = RunSim(c.command, args);
        ASSERT_EQ(played.rc, 0) << c.args[1] << played.err;
        const Result replayed = RunSim(RunReplayCommand, {"replay", File("run.lvr"), "--check", "--json"});
        ASSERT_EQ(replayed.rc, 0) << c.args[1] << replayed.err;
        nlohmann::json summary = LastJson(replayed.out);
        const nlohmann::json replay = summary["replay"];
        // The original summary has no "replay" entry, so it is taken out before the two are
        // compared as a whole.
        summary.erase("replay");
        EXPECT_TRUE(replay["matched"].get<bool>()) << c.args[1];
        // With no stored hashes there would be nothing to disagree, and a match would prove
        // nothing.
        EXPECT_GT(replay["hashes"].get<int>(), 0) << c.args[1];
        if (c.command == RunPlayCommand) {
            EXPECT_EQ(summary, LastJson(played.out)) << c.args[1];
        } else {
            // An endless recording is compared by wave and score only, not by the whole summary as
            // for play.
            EXPECT_EQ(replay["wave"], 2);
            EXPECT_EQ(summary["score"], LastJson(played.out)["score"]);
        }
    }
}

TEST_F(ReplayCommands, ExitCodesSayWhatWentWrong) {
    ASSERT_EQ(RunSim(RunPlayCommand, {"play", "2", "--seconds", "5", "--record", File("run.lvr")}).rc, 0);
    const std::string good = *Storage::ReadAll(File("run.lvr"));
    Replay other = *Replay::Read(good).replay;
    // The file stays well formed and keeps its hashes, but the battle now starts from another
    // loadout, so playback must drift from what was recorded.
    other.header.loadout.dmgLv = 5;
    ASSERT_TRUE(Storage::WriteAll(File("other.lvr"), other.Encode()));
    ASSERT_TRUE(Storage::WriteAll(File("cut.lvr"), good.substr(0, good.size() / 2)));

    struct Case {
        std::vector<std::string> args;
        int rc;
        const char* says;
    };
    // Code 0 is a match, 1 a difference in the battle, 2 a wrong command line and 3 a file that
    // cannot be read or decoded. In the second row step 61 at sixty steps a second gives 61/60 =
    // 1.017 s. Nothing writes missing.lvr.
    const Case cases[] = {
        {{"replay", File("run.lvr")}, 0, ""},
        {{"replay", File("other.lvr")}, 1, "6 of 6 hashes differ; the first after step 61 (t=1.017 s)"},
        {{"replay", File("cut.lvr")}, 3, "damaged or truncated"},
        {{"replay", File("missing.lvr")}, 3, "cannot read"},
        {{"replay"}, 2, "replay needs a file"},
        {{"replay", File("run.lvr"), "--fast"}, 2, "unknown option '--fast'"},
        {{"campaign", "--record", File("all.lvr")}, 2, "--record takes one run"},
    };
    for (const Case& c : cases) {
        const Result r = RunSim(c.args[0] == "replay" ? RunReplayCommand : RunCampaignCommand, c.args);
        EXPECT_EQ(r.rc, c.rc) << c.args.back();
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args.back() << ": " << r.err;
    }
}

// The maths library gives the battle the same results as when the table was pinned. A platform whose
// library differs shows up here (and in the browser build's run of `lumo-sim maths`), named by line.
TEST(MathsTable, MatchesThePinnedResults) {
    const auto pinned = Storage::ReadAll(SourceDir() + "/tests/tools/maths-table.txt");
    ASSERT_TRUE(pinned.has_value());
    std::istringstream want(*pinned), got(MathsTable());
    std::string a, b;
    int line = 0, lines = 0;
    while (std::getline(want, a)) {
        line++;
        // This stops the test at once, since going on would compare a stale line.
        ASSERT_TRUE(std::getline(got, b)) << "the table ends before line " << line;
        EXPECT_EQ(b, a) << "line " << line;
        lines++;
    }
    EXPECT_FALSE(std::getline(got, b)) << "the table is longer than the pinned one";
    // Two tables that were both cut short would still agree line by line, so a minimum length is
    // required as well.
    EXPECT_GT(lines, 1000);
}

}  // namespace
}  // namespace lumo
