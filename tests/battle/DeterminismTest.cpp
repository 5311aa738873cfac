/*
 * Checks that a battle is decided by its level, loadout and inputs alone, by playing it and
 * comparing hashes of the final state. RunScenario gives a scripted battle for the tests that
 * compare whole runs. Another test changes one value at a time in a prepared battle, to show that
 * the hashes would notice a difference; without that, equal hashes would prove little.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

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
    // The step count is an upper limit: a battle that is won or lost earlier stops there, and its
    // final state is hashed.
    for (int i = 0; i < steps && b.state == BattleState::Playing; i++) {
        // The aim follows the step number, not a clock, so every run repeats it exactly. aimBias
        // shifts the whole sweep sideways.
        b.aim = 0.9f * std::sin(i * 0.013f) + aimBias;
        // At 60 steps per second the items come at 10, 20 and 25 seconds. A run of 1500 steps ends
        // with step 1499, just before the orbital strike.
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

// Two battles that differ in one thing that decides the future must hash differently, by both
// hashes, even when every count and the grid agree.
TEST(Determinism, TheHashSeesEverythingThatDecidesTheFuture) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(Battle&);
    };
    const Case cases[] = {
        {"the generator's state", [](Battle& b) { b.rng.Next(); }},
        {"a cool-down", [](Battle& b) { b.cd.missileCd += 0.25f; }},
        {"the wingman's turn", [](Battle& b) { b.cd.wingTurn++; }},
        {"a missile's target", [](Battle& b) { b.pools.missiles[0].tc++; }},
        {"an orb's tick", [](Battle& b) { b.pools.orbs[0].tick += 0.05f; }},
        {"a blast's delay", [](Battle& b) { b.pools.pending[0].t += 0.1f; }},
        {"a strike's column", [](Battle& b) { b.pools.strikes[0].col++; }},
        {"a shard's homing", [](Battle& b) { b.pools.spikes[0].homing += 1; }},
        {"a bullet's last cell", [](Battle& b) { b.pools.bullets[0].last++; }},
        {"a boss attack timer", [](Battle& b) { b.boss.tMine -= 1; }},
        {"the hull snapshot", [](Battle& b) { b.boss.shellHp.push_back(1); }},
        {"the combo timer", [](Battle& b) { b.comboTimer += 0.5f; }},
        {"a cell's heat", [](Battle& b) { b.heat[3] = 0.5f; }},
        {"the view's top", [](Battle& b) { b.ViewTop = 72; }},
        {"an upgrade level", [](Battle& b) { b.loadout.chargeLv++; }},
        {"the turret tier", [](Battle& b) { b.tier++; }},
        {"a perk", [](Battle& b) {
             // The battle keeps only a pointer to the perks, so they must be static to be still
             // there when the hash is taken.
             static Perks more;
             more.pierceAdd = 1;
             b.perks = &more;
         }},
    };
    // Puts one element into each pool the cases index with [0]. A fresh battle is built for each
    // case, so changes never add up.
    const auto make = [] {
        auto b = std::make_unique<Battle>(LevelGen::Generate(5), Loadout{});
        b->pools.missiles.push_back(Missile{10, 20, 0, 9, 0.1f, 4, 5});
        b->pools.orbs.push_back(Orb{12, 14, 0, 15, 2, 3, 0.05f, 0.2f});
        b->pools.pending.push_back(Pending{0.3f, 4.5f, 6.5f, 3.3f, 7, -1, false});
        b->pools.strikes.push_back(Strike{0.25f, 3});
        b->pools.spikes.push_back(Spike{});
        b->pools.bullets[0] = Bullet{5, 9, 0, 62, 1, 0, -1, false, false};
        // The bullet array is filled by index, so a bullet counts only once bulletCount includes
        // it.
        b->pools.bulletCount = 1;
        return b;
    };
    // The baselines come from separate calls of make, which works because equal builds hash alike.
    const uint64_t same = make()->StateHash();
    const uint64_t sameCheck = make()->CheckHash();
    for (const Case& c : cases) {
        auto b = make();
        c.change(*b);
        EXPECT_NE(b->StateHash(), same) << c.what;
        EXPECT_NE(b->CheckHash(), sameCheck) << c.what << " (the replays' hash)";
    }
}

// The golden scenario: its hash is pinned, so any change to a rule, to the order of random draws or
// to floating-point evaluation shows up here, in every build type and with every compiler.
TEST(Determinism, GoldenBossScenario) {
    // After an intended change of the rules this value has to be replaced; the failure message
    // prints the new hash in hexadecimal.
    constexpr uint64_t Golden = 0xeb11943448fd459bull;
    const uint64_t hash = RunScenario(5, 6000);
    EXPECT_EQ(hash, Golden) << std::hex << "hash 0x" << hash;
}

}  // namespace
}  // namespace lumo
