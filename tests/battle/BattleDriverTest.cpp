#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battle/AutoPilot.h"
#include "battle/BattleDriver.h"
#include "battle/BattleFixture.h"
#include "battle/BattleRules.h"
#include "levels/LevelGen.h"

namespace lumo {
namespace {

using testing::EmptyLevel;
using testing::MakeBattle;
using testing::PutData;

TEST(BattleDriver, CapsTheStepAndSkipsAPausedFrame) {
    struct Case {
        float dt, time;
    };
    // 0.05 is the largest step: 0.4 advances time by 0.05, while zero and negative steps leave it
    // at 0.
    const Case cases[] = {{0.02f, 0.02f}, {0.05f, 0.05f}, {0.4f, 0.05f}, {0, 0}, {-1, 0}};
    for (const Case& c : cases) {
        auto b = MakeBattle(EmptyLevel());
        BattleDriver d(*b);
        d.Frame(c.dt);
        EXPECT_FLOAT_EQ(b->time, c.time) << "dt " << c.dt;
    }
}

// With a fixed step the battle does not depend on the display's rate: 60, 90, 120 Hz and a 60 Hz
// display that skips frames all play the same battle, event for event.
TEST(BattleDriver, AFixedStepPlaysTheSameBattleAtEveryFrameRate) {
    struct Run {
        uint64_t hash;
        int events;
        float time;
    };
    auto play = [](float hz, bool skipEveryThird) {
        Battle b(LevelGen::Generate(3), Loadout{5, 5, 5, 5});
        BattleDriver d(b, BattleDriver::AimMode::Auto);
        d.fixedStep = 1.0f / 60;
        int events = 0;
        const int frames = static_cast<int>(std::lround(8 * hz));
        for (int i = 0; i < frames; i++) {
            float dt = 1 / hz;
            if (skipEveryThird && i % 3 == 2) continue;
            if (skipEveryThird && i % 3 == 1) dt *= 2;  // the skipped frame's time comes with the next
            d.Frame(dt, [&events](const Fx&) { events++; });
        }
        return Run{b.StateHash(), events, b.time};
    };
    const Run at60 = play(60, false);
    EXPECT_NEAR(at60.time, 8, 0.02f);
    for (const Run r : {play(120, false), play(90, false), play(60, true)}) {
        EXPECT_EQ(r.hash, at60.hash);
        EXPECT_EQ(r.events, at60.events);
    }
    // Without it, 120 Hz steps the battle by 1/120 s and plays another battle.
    Battle b(LevelGen::Generate(3), Loadout{5, 5, 5, 5});
    BattleDriver d(b, BattleDriver::AimMode::Auto);
    for (int i = 0; i < 960; i++) d.Frame(1.0f / 120);
    EXPECT_NE(b.StateHash(), at60.hash);
}

TEST(BattleDriver, HandsEveryEventOverInOrderAndClearsThem) {
    auto b = MakeBattle(EmptyLevel());
    BattleDriver d(*b);
    BattleRules::Emit(*b, FxType::Coin, 1, 2);
    BattleRules::Emit(*b, FxType::Zap, 3, 4);
    std::vector<FxType> seen;
    // A paused frame still drains; an event added by a handler is handled in the same drain.
    d.Step(0, [&](const Fx& f) {
        seen.push_back(f.type);
        if (f.type == FxType::Coin) BattleRules::Emit(*b, FxType::Win, 0, 0);
    });
    EXPECT_EQ(seen, (std::vector<FxType>{FxType::Coin, FxType::Zap, FxType::Win}));
    EXPECT_TRUE(b->fx.empty());
    d.Frame(1 / 60.0f);  // the gun's first volley and its muzzle event
    EXPECT_TRUE(b->fx.empty());
}

TEST(BattleDriver, EasesTheAimAtTheRateOfItsMode) {
    struct Case {
        BattleDriver::AimMode mode;
        float k;
    };
    const Case cases[] = {{BattleDriver::AimMode::Target, BattleDriver::TargetAimRate},
                          {BattleDriver::AimMode::Auto, BattleDriver::AutoAimRate},
                          {BattleDriver::AimMode::Hold, 0}};
    for (const Case& c : cases) {
        LevelData L = EmptyLevel();
        PutData(L, 30, 20, 1e9f);  // something for the auto-aim to pick, up and to the right
        auto b = MakeBattle(std::move(L));
        b->aim = -0.3f;
        BattleDriver d(*b, c.mode);
        d.aimTarget = {30, 40};
        const Vec2 target = c.mode == BattleDriver::AimMode::Auto ? AutoPilot::Pick(*b, b->time) : d.aimTarget;
        const float a = AutoPilot::AngleTo(*b, target);
        const float dt = 0.02f;
        d.EaseAim(dt);
        if (c.mode == BattleDriver::AimMode::Hold) {
            EXPECT_FLOAT_EQ(b->aim, -0.3f);
            continue;
        }
        // The aim closes a share 1 - exp(-k * dt) of the gap. The gap is a + 0.3 because the aim
        // starts at -0.3, and a rate of k = 0 would leave it there.
        const float expected = -0.3f + (a + 0.3f) * (1 - std::exp(-c.k * dt));
        EXPECT_NEAR(b->aim, expected, 1e-6f) << static_cast<int>(c.mode);
        EXPECT_GT(b->aim, -0.3f);
        EXPECT_FLOAT_EQ(d.aimTarget.x, target.x);
        d.EaseAim(0);  // a paused frame does not turn the gun
        EXPECT_NEAR(b->aim, expected, 1e-6f);
    }
}

TEST(BattleDriver, ALongRunConvergesOnTheTarget) {
    auto b = MakeBattle(EmptyLevel());
    BattleDriver d(*b, BattleDriver::AimMode::Target);
    d.aimTarget = {4, 30};
    // 120 frames of 1/60 s make the 2 seconds checked below; each frame is under the 0.05 cap, so
    // no time is lost.
    for (int i = 0; i < 120; i++) d.Frame(1 / 60.0f);
    EXPECT_NEAR(b->aim, AutoPilot::AngleTo(*b, d.aimTarget), 1e-4f);
    EXPECT_NEAR(b->time, 2.0f, 1e-4f);
}

}  // namespace
}  // namespace lumo
