#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "AppFixture.h"
#include "app/ReplayStore.h"
#include "app/screens/GameScreen.h"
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

}  // namespace
}  // namespace lumo
