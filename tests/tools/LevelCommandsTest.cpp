/*
 * Tests the level command of the simulator and the two forms in which it prints a level, JSON and
 * an ASCII drawing. RunLevel calls the command in process and returns its exit code and captured
 * output. The printed text is then parsed back and compared with a level generated directly, which
 * relies on the generator giving the same level for the same number. Two tests skip the command
 * and hand a level straight to LevelJson.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "LevelCommands.h"
#include "levels/Endless.h"
#include "levels/LevelGen.h"

namespace lumo {
namespace {

// The arguments are taken by value because argv needs writable characters, and the pointers refer
// to these strings until the command returns. Both captures are ended even when the caller wants
// neither text, since GoogleTest does not allow a second capture of a stream while one is active.
int RunLevel(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int rc = RunLevelCommand(static_cast<int>(argv.size()), argv.data());
    // Pushes text still held in the stdio buffer into the capture before it is read.
    std::fflush(stdout);
    const std::string o = testing::internal::GetCapturedStdout();
    const std::string e = testing::internal::GetCapturedStderr();
    if (out) *out = o;
    if (err) *err = e;
    return rc;
}

TEST(LevelCommand, BadArgumentsAreUsageErrors) {
    // The values 0 and 101 lie just outside the accepted levels, 7x has a valid start with a stray
    // tail, and the last number is too large even for 64 bits.
    const std::vector<std::vector<std::string>> cases = {
        {"level"},
        {"level", "abc"},
        {"level", "7x"},
        {"level", "0"},
        {"level", "101"},
        {"level", "-3"},
        {"level", "1", "--bogus"},
        {"level", "1", "2"},
        {"level", "1", "--json", "--ascii"},
        {"level", "99999999999999999999"},
    };
    for (const auto& c : cases) {
        std::string out, err;
        EXPECT_EQ(RunLevel(c, &out, &err), 2) << c.back();
        EXPECT_TRUE(out.empty());
        EXPECT_NE(err.find("usage: lumo-sim level"), std::string::npos);
    }
    // Help that was asked for goes to standard output with code 0, whereas a usage error writes to
    // standard error and returns 2.
    std::string out;
    EXPECT_EQ(RunLevel({"level", "--help"}, &out), 0);
    EXPECT_NE(out.find("usage"), std::string::npos);
}

TEST(LevelCommand, JsonKeysInOrderAndValuesRoundTrip) {
    std::string out;
    ASSERT_EQ(RunLevel({"level", "15", "--json"}, &out), 0);
    const LevelData ld = LevelGen::Generate(15);
    // ordered_json keeps the keys as they stand in the text; the default json type would sort them
    // and hide a wrong order.
    const auto j = nlohmann::ordered_json::parse(out);
    const std::vector<std::string> keys = {"level", "rows",  "totalCells", "chapter", "wave",    "title",
                                           "speed", "startHp", "meteor",   "big",     "bossRow", "bossH",
                                           "bossSpan", "mut", "kind",      "hp",      "tint",    "slab",
                                           "slabs"};
    std::vector<std::string> got;
    for (auto it = j.begin(); it != j.end(); ++it) got.push_back(it.key());
    EXPECT_EQ(got, keys);
    EXPECT_EQ(j["title"], "HYDRA");
    EXPECT_EQ(j["big"], true);
    // The parsed number is a double, so it is narrowed first: the printed digits must lead back to
    // exactly the same float.
    EXPECT_EQ(static_cast<float>(j["startHp"].get<double>()), ld.startHp);
    // The cell arrays are flat, with 36 columns to a row, so 10 rows would give 360 entries.
    const size_t n = static_cast<size_t>(ld.rows) * 36;
    ASSERT_EQ(j["kind"].size(), n);
    ASSERT_EQ(j["hp"].size(), n);
    ASSERT_EQ(j["tint"].size(), n);
    ASSERT_EQ(j["slab"].size(), n);
    for (size_t i = 0; i < n; i++) {
        ASSERT_EQ(static_cast<float>(j["hp"][i].get<double>()), ld.hp[i]) << i;
        ASSERT_EQ(j["kind"][i].get<int>(), static_cast<int>(ld.kind[i]));
    }
    ASSERT_EQ(j["slabs"].size(), ld.slabs.size());
    const std::vector<std::string> slabKeys = {"id", "x", "y", "w", "h", "kind", "gate", "hp", "maxHp", "key", "alive"};
    std::set<std::string> coreKeys;
    for (size_t i = 0; i < ld.slabs.size(); i++) {
        const auto& s = j["slabs"][i];
        std::vector<std::string> sk;
        for (auto it = s.begin(); it != s.end(); ++it) sk.push_back(it.key());
        EXPECT_EQ(sk, slabKeys);
        EXPECT_EQ(static_cast<float>(s["maxHp"].get<double>()), ld.slabs[i].maxHp);
        EXPECT_EQ(s["alive"].get<bool>(), ld.slabs[i].alive);
        if (ld.slabs[i].kind == CellKind::Gate || i == 0) { EXPECT_EQ(s["key"], ""); }
        // Collected in a set, so the check below is about which keys occur on core slabs, not how
        // often or in what order.
        if (ld.slabs[i].kind == CellKind::Core) coreKeys.insert(s["key"].get<std::string>());
    }
    EXPECT_EQ(coreKeys, (std::set<std::string>{"C", "l", "r"}));
}

TEST(LevelCommand, JsonOfAnEndlessWaveCarriesWaveAndMutator) {
    const LevelData ld = Endless::Generate(12, 77);
    const auto j = nlohmann::json::parse(LevelJson(ld));
    EXPECT_EQ(j["wave"], 12);
    EXPECT_EQ(j["mut"], static_cast<int>(ld.mut));
    EXPECT_EQ(static_cast<float>(j["speed"].get<double>()), ld.speed);
}

TEST(LevelCommand, TitleIsEscaped) {
    LevelData ld = LevelGen::Generate(1);
    // A quote, a backslash and a line break would each spoil a JSON string if written raw, and
    // parse would then throw or return a different title.
    ld.title = "A \"B\"\\\n";
    const auto j = nlohmann::json::parse(LevelJson(ld));
    EXPECT_EQ(j["title"], ld.title);
}

TEST(LevelCommand, AsciiDrawsEveryRowTopFirstWithTheBossBand) {
    std::string out;
    ASSERT_EQ(RunLevel({"level", "1", "--ascii"}, &out), 0);
    const LevelData ld = LevelGen::Generate(1);
    std::istringstream in(out);
    std::string line;
    std::vector<std::string> grid;
    int band = 0;
    while (std::getline(in, line)) {
        const size_t bar = line.find('|');
        // A grid line needs the bar, 36 cells and at least one character after them. With the bar
        // at index 5 the cells are 6 to 41 and the line has 43 characters or more; shorter lines,
        // such as headings, are passed over.
        if (bar == std::string::npos || line.size() < bar + 38) continue;
        grid.push_back(line.substr(bar + 1, 36));
        // Only a mark left of the bar counts as the boss band, since the same character further
        // right could belong to the drawing.
        if (line.find('>') != std::string::npos && line.find('>') < bar) band++;
    }
    // Must stop the test on a mismatch, because the loops below index the grid by the row count of
    // the level.
    ASSERT_EQ(static_cast<int>(grid.size()), ld.rows);
    EXPECT_EQ(band, ld.bossH);
    for (int r = 0; r < ld.rows; r++)
        for (int c = 0; c < 36; c++)
            ASSERT_EQ(grid[ld.rows - 1 - r][c], KindChar(ld.KindAt(c, r))) << c << "," << r;
    EXPECT_NE(out.find("legend"), std::string::npos);
}

}  // namespace
}  // namespace lumo
