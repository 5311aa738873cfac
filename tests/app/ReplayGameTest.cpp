#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "AppFixture.h"
#include "app/ReplayStore.h"
#include "app/screens/GameScreen.h"
#include "app/screens/HomeScreen.h"
#include "app/screens/ReplayScreen.h"
#include "battle/Replay.h"
#include "battle/ReplayPlayer.h"
#include "driver/headless/ScriptDriver.h"
#include "shared/Storage.h"

namespace lumo {
namespace {

class ReplayGame : public AppFixture {
protected:
    GameScreen* Start(int level) {
        SaveData d;
        d.upgrades = {8, 8, 8, 8};
        d.items = {3, 3, 3};
        WriteSave(d);
        Launch();
        App::I->StartLevel(level);
        Frames(1);
        return dynamic_cast<GameScreen*>(App::I->Current);
    }
    // Frames of uneven length, as a real display gives them.
    void UnevenFrames(int n) {
        for (int i = 0; i < n; i++) ctx->RunFrames(1, i % 7 == 3 ? 0.034f : 1 / 60.0f + (i % 5) * 0.0003f);
    }
};

// A run played through the real game screen (touch drags, item buttons, the overdrive button, on
// uneven frames) is recorded as it is played, and replayed headless it comes out the same.
TEST_F(ReplayGame, AScriptedRunReplaysHeadlessToTheSameState) {
    GameScreen* g = Start(3);
    ASSERT_NE(g, nullptr);
    std::ostringstream out;
    ScriptDriver driver(*ctx, out);
    const char* lines[] = {"drag 540 900 200 700 0.8", "tap Item0", "drag 200 700 900 1200 1.2", "tap Item1",
                           "drag 900 1200 500 1500 0.5"};
    int n = 1;
    for (const char* line : lines) {
        ASSERT_TRUE(driver.Execute(line, n++)) << driver.Error();
        UnevenFrames(40);
    }
    bool overdrive = false;
    for (int i = 0; i < 3000 && !overdrive && g->B()->state == BattleState::Playing; i++) {
        UnevenFrames(1);
        if (g->B()->OverdriveReady()) {
            ASSERT_TRUE(driver.Execute("tap Game/Overdrive", n++)) << driver.Error();
            overdrive = g->B()->overdrive > 0;
        }
    }
    ASSERT_TRUE(overdrive) << "the charge never filled";
    ASSERT_TRUE(driver.Execute("tap Item2", n++)) << driver.Error();
    UnevenFrames(120);

    const uint64_t check = g->B()->CheckHash(), state = g->B()->StateHash();
    const std::string bytes = g->KeepReplay();
    ReplayRead read = Replay::Read(bytes);
    ASSERT_TRUE(read.replay.has_value()) << read.error;
    EXPECT_EQ(read.replay->finalHash, check);
    EXPECT_EQ(read.replay->header.gameVersion, App::Version);
    EXPECT_GT(read.replay->hashes, 10);

    ReplayPlayer p(*read.replay);
    while (p.Next()) {
    }
    EXPECT_TRUE(p.Matched()) << p.Error() << ", first mismatch after step " << p.FirstMismatchStep();
    EXPECT_EQ(p.B().StateHash(), state);
    // Kept as the newest run; not a best, since the level was not won.
    EXPECT_EQ(ReplayStore::Latest(), bytes);
    EXPECT_FALSE(ReplayStore::HasBest(3));
}

std::string Golden(const char* name) {
    const char* src = std::getenv("LUMO_SOURCE_DIR");
    return *Storage::ReadAll(std::string(src ? src : ".") + "/tests/replays/" + name);
}

// Watching a replay in the game plays it to its end with every hash matching, at any speed; the
// game's own recording of what it watched does not exist (watching records nothing).
TEST_F(ReplayGame, WatchingAGoldenReplayMatchesItAtEverySpeed) {
    Launch();
    ASSERT_TRUE(UntilHome());
    ASSERT_TRUE(App::I->WatchReplay(Golden("campaign-items.lvr")));
    Frames(1);
    auto* screen = dynamic_cast<ReplayScreen*>(App::I->Current);
    ASSERT_NE(screen, nullptr);
    screen->NextSpeed();
    screen->NextSpeed();
    EXPECT_EQ(screen->Speed(), 4);
    screen->TogglePause();
    const int64_t before = screen->Player()->StepsPlayed();
    Frames(30);
    EXPECT_EQ(screen->Player()->StepsPlayed(), before) << "paused";
    screen->TogglePause();
    for (int i = 0; i < 3000 && !screen->Player()->Done(); i++) Frames(1);
    ASSERT_TRUE(screen->Player()->Done());
    EXPECT_TRUE(screen->Player()->Matched()) << screen->Player()->Error();
    EXPECT_FALSE(screen->Differs());
    EXPECT_FALSE(ReplayStore::Latest().has_value());
    screen->Exit();
    Frames(2);
    EXPECT_NE(dynamic_cast<HomeScreen*>(App::I->Current), nullptr);
}

// A replay of another battle says so and plays on; one that cannot be read leaves the screen as it was.
TEST_F(ReplayGame, AnotherVersionIsSaidPlainlyAndADamagedFileIsRefused) {
    Launch();
    ASSERT_TRUE(UntilHome());
    const std::string good = Golden("tablet-3x4.lvr");
    EXPECT_FALSE(App::I->WatchReplay(good.substr(0, good.size() - 9)));
    EXPECT_NE(dynamic_cast<HomeScreen*>(App::I->Current), nullptr);

    Replay other = *Replay::Read(good).replay;
    other.header.loadout.fireLv += 3;
    ASSERT_TRUE(App::I->WatchReplay(other.Encode()));
    auto* screen = dynamic_cast<ReplayScreen*>(App::I->Current);
    ASSERT_NE(screen, nullptr);
    Frames(150);
    EXPECT_TRUE(screen->Differs());
    EXPECT_FALSE(screen->Player()->Done());
    EXPECT_EQ(ScriptDriver::Match("OtherVersion").size(), 1u);
}

}  // namespace
}  // namespace lumo
