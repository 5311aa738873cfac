/*
 * Checks which replays the store keeps on disk: a ring of recent runs, one best per level, and
 * nothing new when a write is refused. Each test works in a temporary folder of its own, set
 * before the first call to the store, so the files can be counted and no run carries over. The
 * tests call Keep with short strings as replay bytes and read them back through Latest and Best.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/ReplayStore.h"
#include "shared/Storage.h"

namespace lumo {
namespace {

class ReplayStoreTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/lumo_replays_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        Storage::SetDataFolder(dir);
    }
    void TearDown() override {
        Storage::ResetForTests();
        std::filesystem::remove_all(dir);
    }
    // A won run at wave 1. The fields are level, won, stars, wave and score.
    static ReplayStore::Run Win(int level, int stars, int64_t score) { return {level, true, stars, 1, score}; }
    std::string dir;
};

// The last 20 runs are kept in turn: the 21st takes the place of the first.
TEST_F(ReplayStoreTest, KeepsTheLastTwentyRuns) {
    for (int i = 0; i < 21; i++) {
        const std::string path = ReplayStore::Keep("run " + std::to_string(i), {1, false, 0, 1, i});
        // Run 20 gives slot 0 and so overwrites run 0, while slot 1 still holds run 1.
        const int slot = i % ReplayStore::RecentCount;
        EXPECT_EQ(path, Storage::PathIn(std::string("replay-recent-") + (slot < 10 ? "0" : "") + std::to_string(slot) +
                                        ".lvr"));
        EXPECT_EQ(ReplayStore::Latest(), "run " + std::to_string(i));
    }
    EXPECT_EQ(Storage::ReadAll(Storage::PathIn("replay-recent-01.lvr")), "run 1");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 21) << "20 recent runs and the index";
}

TEST_F(ReplayStoreTest, ABestIsReplacedOnlyByABetterRun) {
    struct Case {
        const char* what;
        int level;
        ReplayStore::Run run;
        bool best;
    };
    // Order matters, since each case meets the best left by those before it. On level 4 stars come
    // first and score breaks ties, so 3 stars with 10 points beat 2 stars with 600. Level 101 goes
    // by wave: wave 5 with 1 point beats wave 3.
    const Case cases[] = {
        {"a loss is no best", 4, {4, false, 0, 1, 9000}, false},
        {"the first win", 4, Win(4, 2, 500), true},
        {"fewer stars", 4, Win(4, 1, 99999), false},
        {"as many stars, a lower score", 4, Win(4, 2, 400), false},
        {"as many stars, a higher score", 4, Win(4, 2, 600), true},
        {"more stars", 4, Win(4, 3, 10), true},
        {"endless: any first run", 101, {101, false, 0, 3, 10}, true},
        {"endless: an earlier wave", 101, {101, false, 0, 2, 99999}, false},
        {"endless: a later wave", 101, {101, false, 0, 5, 1}, true},
    };
    for (const Case& c : cases) {
        const std::string bytes = std::string("replay for ") + c.what;
        const auto before = ReplayStore::Best(c.level);
        // Keep returns a path even for a run that is no best, because it is still stored among the
        // recent ones.
        ASSERT_FALSE(ReplayStore::Keep(bytes, c.run).empty()) << c.what;
        EXPECT_EQ(ReplayStore::Best(c.level), c.best ? bytes : before) << c.what;
        EXPECT_EQ(ReplayStore::HasBest(c.level), ReplayStore::Best(c.level).has_value()) << c.what;
    }
}

// Over the cap nothing is written; a failing disk keeps the replays already there.
TEST_F(ReplayStoreTest, KeepsNothingOverTheCapOrOnAFailingDisk) {
    ASSERT_FALSE(ReplayStore::Keep("first", Win(2, 3, 10)).empty());
    // One byte over the cap. Its score of 99 would beat the 10 already stored, so the size alone
    // keeps it out.
    EXPECT_TRUE(ReplayStore::Keep(std::string(ReplayStore::MaxFileBytes + 1, 'x'), Win(2, 3, 99)).empty());
    Storage::SetFaultForTests({.failAt = 0, .error = EROFS, .crash = false, .readOnly = true});
    EXPECT_TRUE(ReplayStore::Keep("second", Win(2, 3, 999)).empty());
    // The fault is lifted before reading, so the checks see what is really on the disk.
    Storage::SetFaultForTests({});
    EXPECT_EQ(ReplayStore::Best(2), "first");
    EXPECT_EQ(ReplayStore::Latest(), "first");
}

}  // namespace
}  // namespace lumo
