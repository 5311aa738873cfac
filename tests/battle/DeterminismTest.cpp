#include <gtest/gtest.h>

#include <cmath>

#include "battle/Battle.h"
#include "levels/LevelGen.h"

namespace lumo {
namespace {

// A fixed scenario: a boss level, gates granted, a sweeping aim, items at fixed steps.
uint64_t RunScenario(int level, int steps, float aimBias = 0) {
    Loadout lo;
    lo.dmgLv = 6;
    lo.fireLv = 4;
    Battle b(LevelGen::Generate(level), lo);
    for (GateType g : {GateType::Multi, GateType::Pierce, GateType::Shrapnel, GateType::Lightning, GateType::Missile}) {
        b.Grant(g);
    }
    for (int i = 0; i < steps && b.state == BattleState::Playing; i++) {
        b.aim = 0.9f * std::sin(i * 0.013f) + aimBias;
        if (i == 600) b.UseFreeze();
        if (i == 1200) b.UseEmp();
        if (i == 1500) b.UseOrbital();
        if (b.OverdriveReady()) b.TryOverdrive();
        b.Update(1 / 60.0f);
        b.fx.clear();
    }
    return b.StateHash();
}

TEST(Determinism, TheSameScenarioGivesTheSameBattle) {
    for (int level : {1, 5, 37}) {
        const uint64_t a = RunScenario(level, 3000);
        const uint64_t b = RunScenario(level, 3000);
        EXPECT_EQ(a, b) << "level " << level;
    }
}

TEST(Determinism, TheHashSeesADifferentAim) {
    EXPECT_NE(RunScenario(5, 1500), RunScenario(5, 1500, 0.01f));
}

TEST(Determinism, GeneratingALevelTwiceGivesTheSameBattleStart) {
    Battle a(LevelGen::Generate(42), {});
    Battle b(LevelGen::Generate(42), {});
    EXPECT_EQ(a.StateHash(), b.StateHash());
    EXPECT_EQ(a.boss.bossDir, b.boss.bossDir);
}

// The golden scenario: its hash is pinned, so any change to a rule, to the order of random draws or
// to floating-point evaluation shows up here, in every build type and with every compiler.
TEST(Determinism, GoldenBossScenario) {
    constexpr uint64_t Golden = 0x05ea3aff2fe36e3bull;
    const uint64_t hash = RunScenario(5, 6000);
    EXPECT_EQ(hash, Golden) << std::hex << "hash 0x" << hash;
}

}  // namespace
}  // namespace lumo
