/*
 * Follows a shot from the gun to its effects: firing volleys, moving bullets, damaging cells, and
 * what a kill pays or sets off. Most tests call one BattleRules step directly on a small level, so
 * nothing else moves, and then compare cells, pools, carried values and the number of fx events.
 * Damage deals with shields, fuses and slabs, KillCell does the scoring and triggers, and delayed
 * blasts wait in pools.pending until StepPending bursts them. Events pile up in fx across calls,
 * so tests clear the list where earlier ones would disturb the count.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "battle/Balance.h"
#include "battle/BattleFixture.h"
#include "battle/BossFixture.h"
#include "battle/BattleRules.h"

namespace lumo {
namespace {

using testing::AddSlab;
using testing::CountFx;
using testing::EmptyLevel;
using testing::MakeBattle;
using testing::PutData;

// A bullet flying straight up at 62 units a second, the speed the volley test also finds on fired
// bullets. The -1 means that it has not hit a cell yet.
Bullet Up(float x, float y, float dmg = 1, int pierce = 0) { return Bullet{x, y, 0, 62, dmg, pierce, -1, false, false}; }

// A volley has multi + 1 bullets, and overdrive adds two: 5 + 1 + 2 = 8. Overdrive also raises
// damage from 1 to 1.5 and pierce by one. The muzzle event comes once per volley and carries the
// bullet count.
TEST(Gun, VolleyHasMultiPlusOneBulletsAcrossTheBarrel) {
    struct Case { int multi; bool overdrive; int bullets; };
    const Case cases[] = {{0, false, 1}, {2, false, 3}, {5, false, 6}, {0, true, 3}, {5, true, 8}};
    for (const Case& c : cases) {
        auto b = MakeBattle(EmptyLevel());
        b->carry.power[static_cast<int>(GateType::Multi)] = c.multi;
        b->overdrive = c.overdrive ? 5.0f : 0.0f;
        BattleRules::Fire(*b, 0.01f);
        ASSERT_EQ(b->pools.bulletCount, c.bullets) << "multi " << c.multi << " od " << c.overdrive;
        EXPECT_EQ(CountFx(*b, FxType::Muzzle), 1);
        EXPECT_FLOAT_EQ(b->fx.back().a, static_cast<float>(c.bullets));
        // Straight up: the bullets sit side by side, BarrelWidth apart, centred on the axis.
        float sum = 0;
        for (int i = 0; i < b->pools.bulletCount; i++) {
            sum += b->pools.bullets[i].x;
            EXPECT_FLOAT_EQ(b->pools.bullets[i].vy, 62);
            EXPECT_EQ(b->pools.bullets[i].hot, c.overdrive);
            if (i > 0) {
                EXPECT_NEAR(b->pools.bullets[i].x - b->pools.bullets[i - 1].x, b->BarrelWidth(), 1e-5);
            }
        }
        EXPECT_NEAR(sum / b->pools.bulletCount, 18.0f, 1e-4);
        EXPECT_FLOAT_EQ(b->pools.bullets[0].dmg, c.overdrive ? 1.5f : 1.0f);
        EXPECT_EQ(b->pools.bullets[0].pierce, c.overdrive ? 1 : 0);
    }
}

// The cool-down keeps its remainder, so time beyond an interval is not lost. The 0.015 s left over
// outlasts the following 0.01 s step, which therefore fires nothing.
TEST(Gun, LongFrameFiresOneVolleyPerElapsedInterval) {
    auto b = MakeBattle(EmptyLevel());
    BattleRules::Fire(*b, 0.3f);  // interval 0.105: -0.3 -> -0.195 -> -0.09 -> +0.015
    EXPECT_EQ(CountFx(*b, FxType::Muzzle), 3);
    EXPECT_EQ(b->pools.bulletCount, 3);
    EXPECT_GT(b->cd.fireCd, 0);
    b->fx.clear();
    BattleRules::Fire(*b, 0.01f);
    EXPECT_EQ(CountFx(*b, FxType::Muzzle), 0);
}

// One slot is free for a volley of four, so one bullet is stored and three are dropped. The pool
// must stop exactly at MaxBullets.
TEST(Gun, FullPoolDropsBulletsButStillFlashes) {
    auto b = MakeBattle(EmptyLevel());
    b->pools.bulletCount = Balance::MaxBullets - 1;
    b->carry.power[static_cast<int>(GateType::Multi)] = 3;
    BattleRules::Fire(*b, 0.01f);
    EXPECT_EQ(b->pools.bulletCount, Balance::MaxBullets);
    EXPECT_EQ(CountFx(*b, FxType::Muzzle), 1);
}

TEST(Bullets, BounceOffTheSideWalls) {
    auto b = MakeBattle(EmptyLevel());
    b->pools.bullets[0] = Bullet{35, 40, 150, 0, 1, 0, -1, false, false};
    b->pools.bulletCount = 1;
    BattleRules::StepBullets(*b, 0.03f);  // three sub-steps of 1.5 units: 36.5 -> 35.5, 34, 32.5
    ASSERT_EQ(b->pools.bulletCount, 1);
    EXPECT_FLOAT_EQ(b->pools.bullets[0].x, 32.5f);
    EXPECT_FLOAT_EQ(b->pools.bullets[0].vx, -150);

    b->pools.bullets[0] = Bullet{1, 40, -150, 0, 1, 0, -1, false, false};
    BattleRules::StepBullets(*b, 0.03f);  // -0.5 -> 0.5, 2, 3.5
    EXPECT_FLOAT_EQ(b->pools.bullets[0].x, 3.5f);
    EXPECT_FLOAT_EQ(b->pools.bullets[0].vx, 150);
}

// The first two bullets end at y 82 and y -4, outside the field. The survivor moves down to slot
// 0, so an index into the bullet pool does not stay valid across a step.
TEST(Bullets, LeaveTheFieldAboveAndBelow) {
    auto b = MakeBattle(EmptyLevel());
    b->pools.bullets[0] = Bullet{10, 78.9f, 0, 62, 1, 0, -1, false, false};
    b->pools.bullets[1] = Bullet{12, -0.9f, 0, -62, 1, 0, -1, false, false};
    b->pools.bullets[2] = Bullet{14, 40, 0, 62, 1, 0, -1, false, false};
    b->pools.bulletCount = 3;
    BattleRules::StepBullets(*b, 0.05f);
    ASSERT_EQ(b->pools.bulletCount, 1);
    EXPECT_FLOAT_EQ(b->pools.bullets[0].x, 14);
}

// Pierce is the number of further cells a bullet may hit after the first, so pierce 2 marks three
// cells. Cells of 100 hit points survive a damage of 1, which keeps kills and their side effects
// out of the count.
TEST(Bullets, PierceDecidesHowManyCellsOneBulletDamages) {
    for (int pierce : {0, 1, 2, 4}) {
        LevelData L = EmptyLevel();
        for (int r = 0; r < 10; r++) PutData(L, 18, r, 100);
        auto b = MakeBattle(std::move(L), 10);
        b->pools.bullets[0] = Up(18.5f, 9.5f, 1, pierce);
        b->pools.bulletCount = 1;
        for (int step = 0; step < 20 && b->pools.bulletCount > 0; step++) BattleRules::StepBullets(*b, 1 / 60.0f);
        int damaged = 0;
        for (int r = 0; r < 10; r++) damaged += b->L.hp[LevelData::Index(18, r)] < 100;
        EXPECT_EQ(damaged, pierce + 1) << "pierce " << pierce;
        EXPECT_EQ(b->pools.bulletCount, 0);
        EXPECT_EQ(CountFx(*b, FxType::Hit), pierce + 1);
    }
}

// The bullet climbs 62 / 60 = 1.03 units to y 12.03, inside row 2 at y 12 to 13. It comes back
// with 0.7 of its speed and damage 0, and remembers the reflecting cell in last.
TEST(Bullets, ReflectedBulletNeverDamagesAgain) {
    LevelData L = EmptyLevel();
    PutData(L, 18, 2, 5, CellKind::Reflect);
    PutData(L, 20, 0, 5);
    auto b = MakeBattle(std::move(L), 10);
    b->pools.bullets[0] = Up(18.5f, 11.0f);
    b->pools.bulletCount = 1;
    BattleRules::StepBullets(*b, 1 / 60.0f);
    ASSERT_EQ(b->pools.bulletCount, 1);
    const Bullet r = b->pools.bullets[0];
    EXPECT_EQ(r.dmg, 0);
    EXPECT_LT(r.vy, 0);
    EXPECT_FLOAT_EQ(r.vy, -62 * 0.7f);
    EXPECT_EQ(r.last, LevelData::Index(18, 2));
    EXPECT_FLOAT_EQ(b->L.hp[LevelData::Index(18, 2)], 5);
    EXPECT_EQ(CountFx(*b, FxType::Deflect), 1);

    // A dead bullet vanishes at the next cell it meets and leaves it untouched.
    b->pools.bullets[0] = Bullet{20.5f, 10.5f, 0, -10, 0, 0, -1, false, false};
    BattleRules::StepBullets(*b, 1 / 60.0f);
    EXPECT_EQ(b->pools.bulletCount, 0);
    EXPECT_FLOAT_EQ(b->L.hp[LevelData::Index(20, 0)], 5);
}

// The bullet moves about 0.017 units and stays in row 0. It must cost the cell one hit, 100 to 99,
// and use up one pierce, 3 to 2.
TEST(Bullets, NeverHitTheSameCellTwiceInARow) {
    LevelData L = EmptyLevel();
    PutData(L, 18, 0, 100);
    auto b = MakeBattle(std::move(L), 10);
    b->pools.bullets[0] = Up(18.5f, 10.1f, 1, 3);
    b->pools.bullets[0].vy = 1;  // stays inside the cell for the whole step
    b->pools.bulletCount = 1;
    BattleRules::StepBullets(*b, 1 / 60.0f);
    EXPECT_FLOAT_EQ(b->L.hp[LevelData::Index(18, 0)], 99);
    EXPECT_EQ(b->pools.bullets[0].pierce, 2);
}

// A hit of at least 5 lights a fuse for 0.3 s, a weaker one for 2.5 s; 5 and 4.9 sit on either
// side of that limit. The lit cell stays in place until the blast, and a second hit still counts
// as a hit.
TEST(Damage, FuseDelayDependsOnTheLightingHit) {
    struct Case { float dmg; float delay; };
    for (const Case c : {Case{5, 0.3f}, Case{12, 0.3f}, Case{4.9f, 2.5f}, Case{1, 2.5f}}) {
        LevelData L = EmptyLevel();
        PutData(L, 5, 5, 1, CellKind::Fuse);
        auto b = MakeBattle(std::move(L), 10);
        EXPECT_TRUE(BattleRules::Damage(*b, 5, 5, c.dmg));
        ASSERT_EQ(b->pools.pending.size(), 1u);
        EXPECT_FLOAT_EQ(b->pools.pending[0].t, c.delay);
        EXPECT_TRUE(b->pools.pending[0].hurts);
        EXPECT_EQ(CountFx(*b, FxType::Warn), 1);
        // A second hit on a lit fuse changes nothing.
        EXPECT_TRUE(BattleRules::Damage(*b, 5, 5, 50));
        EXPECT_EQ(b->pools.pending.size(), 1u);
        EXPECT_FLOAT_EQ(b->pools.pending[0].t, c.delay);
    }
}

// The fuses stand four columns apart. The first burns 2.5 s, and its blast lights the next one
// with the short 0.3 s fuse, so the bursts come near 2.5, 2.8 and 3.1 s. Time is advanced by hand,
// because StepPending is called without Update.
TEST(Damage, FuseChainGoesOffNeighbourByNeighbour) {
    LevelData L = EmptyLevel();
    for (int n = 0; n < 3; n++) PutData(L, 4 + 4 * n, 20, 1, CellKind::Fuse);
    auto b = MakeBattle(std::move(L), 10);
    BattleRules::Damage(*b, 4, 20, 1);  // 2.5 s fuse
    std::vector<float> blasts;
    const float dt = 0.01f;
    for (int step = 0; step < 400; step++) {
        b->time += dt;
        BattleRules::StepPending(*b, dt);
        for (const Fx& f : b->fx) {
            if (f.type == FxType::Explosion) blasts.push_back(b->time);
        }
        b->fx.clear();
    }
    ASSERT_EQ(blasts.size(), 3u);
    EXPECT_NEAR(blasts[0], 2.5f, 0.02f);
    EXPECT_NEAR(blasts[1] - blasts[0], 0.3f, 0.02f);
    EXPECT_NEAR(blasts[2] - blasts[1], 0.3f, 0.02f);
    EXPECT_EQ(b->destroyed, 3);  // every fuse counts as destroyed
}

// A pending fuse looks at its cell again when its time is up. If the cell is empty by then, there
// is no blast and the neighbour keeps its 50 hit points.
TEST(Damage, FuseWhoseCellWasRemovedFizzles) {
    LevelData L = EmptyLevel();
    PutData(L, 5, 5, 1, CellKind::Fuse);
    PutData(L, 6, 5, 50);
    auto b = MakeBattle(std::move(L), 10);
    BattleRules::Damage(*b, 5, 5, 1);
    b->L.kind[LevelData::Index(5, 5)] = CellKind::Empty;
    BattleRules::StepPending(*b, 3);
    EXPECT_EQ(CountFx(*b, FxType::Explosion), 0);
    EXPECT_FLOAT_EQ(b->L.hp[LevelData::Index(6, 5)], 50);
}

// A cell is linked to a generator by storing the generator's slab id in L.slab. While that slab is
// alive, a hit on the cell returns true but takes nothing, so a bullet still counts it as a hit.
// Killing the slab through one of its cells empties its other cells too.
TEST(Damage, GeneratorShieldsItsLinkedCellsUntilItFalls) {
    LevelData L = EmptyLevel();
    Slab& gen = AddSlab(L, 10, 2, 3, 2, CellKind::Generator, 5);
    // The id is copied here because the level is moved into the battle; afterwards the slab is
    // reached through b->L.slabs.
    const int gid = gen.id;
    PutData(L, 10, 8, 10);
    L.slab[LevelData::Index(10, 8)] = static_cast<uint16_t>(gid);
    auto b = MakeBattle(std::move(L), 10);
    EXPECT_TRUE(BattleRules::Damage(*b, 10, 8, 3));
    EXPECT_FLOAT_EQ(b->L.hp[LevelData::Index(10, 8)], 10);
    EXPECT_EQ(CountFx(*b, FxType::Deflect), 1);
    BattleRules::Damage(*b, 11, 3, 10);  // the generator falls
    EXPECT_FALSE(b->L.slabs[gid].alive);
    EXPECT_EQ(b->L.kind[LevelData::Index(11, 3)], CellKind::Empty);
    BattleRules::Damage(*b, 10, 8, 3);
    EXPECT_FLOAT_EQ(b->L.hp[LevelData::Index(10, 8)], 7);
}

TEST(Damage, FreezeMakesBlocksBrittle) {
    LevelData L = EmptyLevel();
    PutData(L, 3, 3, 10);
    auto b = MakeBattle(std::move(L), 10);
    b->freeze = 2;
    BattleRules::Damage(*b, 3, 3, 1);
    EXPECT_FLOAT_EQ(b->L.hp[LevelData::Index(3, 3)], 10 - 1.6f);
}

TEST(Damage, OutsideTheGridOrEmptyIsNotAHit) {
    auto b = MakeBattle(EmptyLevel(), 10);
    EXPECT_FALSE(BattleRules::Damage(*b, -1, 0, 1));
    EXPECT_FALSE(BattleRules::Damage(*b, 36, 0, 1));
    EXPECT_FALSE(BattleRules::Damage(*b, 0, 40, 1));
    EXPECT_FALSE(BattleRules::Damage(*b, 0, -1, 1));
    EXPECT_FALSE(BattleRules::Damage(*b, 5, 5, 1));
}

// Both hits are deflected, but the event is limited to one per step, and Update opens a new step.
// Update leaves fx as it is, so the total afterwards is 2.
TEST(Damage, TwoDeflectsInOneStepGiveOneEvent) {
    LevelData L = EmptyLevel();
    Slab& gen = AddSlab(L, 0, 0, 3, 2, CellKind::Generator, 5);
    const int gid = gen.id;
    for (int c = 10; c < 12; c++) {
        PutData(L, c, 8, 10);
        L.slab[LevelData::Index(c, 8)] = static_cast<uint16_t>(gid);
    }
    auto b = MakeBattle(std::move(L), 10);
    BattleRules::Damage(*b, 10, 8, 1);
    BattleRules::Damage(*b, 11, 8, 1);
    EXPECT_EQ(CountFx(*b, FxType::Deflect), 1);
    b->Update(1 / 60.0f);  // a new step may deflect again
    BattleRules::Damage(*b, 10, 8, 1);
    EXPECT_EQ(CountFx(*b, FxType::Deflect), 2);
}

// The counts tested as milestones are 25, 50, 75, 100, 200, 400 and 600. lastMilestone follows the
// combo on each kill, even without an event: from 23 it goes to 24. It holds the last combo
// checked, not the last one celebrated.
TEST(KillCell, ComboMilestones) {
    struct Case { int before; bool milestone; };
    const Case cases[] = {{23, false}, {24, true}, {25, false}, {49, true}, {74, true}, {98, false},
                          {99, true},  {120, false}, {199, true}, {399, true}, {400, false}, {599, true}};
    for (const Case& c : cases) {
        LevelData L = EmptyLevel();
        PutData(L, 0, 0, 1);
        auto b = MakeBattle(std::move(L), 10);
        b->combo = b->lastMilestone = c.before;
        BattleRules::KillCell(*b, 0);
        EXPECT_EQ(CountFx(*b, FxType::Combo), c.milestone ? 1 : 0) << c.before << " -> " << c.before + 1;
        EXPECT_EQ(b->lastMilestone, c.before + 1);
    }
}

// After the hit the count runs from 0 again, so 25 kills give one event at 25. The 60 was written
// straight into the field, so bestCombo sees just the 25 real kills. In row 0 a cell's index
// equals its column.
TEST(KillCell, HurtRestartsTheMilestoneCount) {
    LevelData L = EmptyLevel();
    for (int c = 0; c < 30; c++) PutData(L, c, 0, 1);
    auto b = MakeBattle(std::move(L), 10);
    b->combo = b->lastMilestone = 60;
    BattleRules::Hurt(*b, 1, 18, 5, Battle::HurtShard);
    EXPECT_EQ(b->combo, 0);
    for (int c = 0; c < 25; c++) BattleRules::KillCell(*b, c);
    EXPECT_EQ(CountFx(*b, FxType::Combo), 1);
    EXPECT_EQ(b->carry.bestCombo, 25);
}

// A kill pays 10 plus a fifth of the combo, rounded down, with that kill already counted. Over 25
// kills this is 250 + 55 = 305. Credits build up in fractions that must add up to a whole coin at
// the 25th cell.
TEST(KillCell, PaysScoreChargeAndFractionalCredits) {
    LevelData L = EmptyLevel();
    for (int c = 0; c < 25; c++) PutData(L, c, 0, 1);
    Loadout lo;
    lo.chargeLv = 10;
    auto b = MakeBattle(std::move(L), 10, lo);
    for (int c = 0; c < 25; c++) BattleRules::KillCell(*b, c);
    EXPECT_EQ(b->destroyed, 25);
    EXPECT_EQ(b->remaining, 0);
    EXPECT_EQ(b->carry.coins, 1);  // one credit per 25 cells
    EXPECT_FLOAT_EQ(b->carry.charge, 25 * 2.0f);
    int64_t expect = 0;
    for (int k = 1; k <= 25; k++) expect += 10 + k / 5;
    EXPECT_EQ(b->carry.score, expect);
}

// Charge stops at 520 and the second kill adds nothing, so Ready is raised at the moment of
// filling and not again. Starting overdrive spends the whole charge.
TEST(KillCell, ChargeCapsAndReadyIsAnnouncedOnce) {
    LevelData L = EmptyLevel();
    for (int c = 0; c < 3; c++) PutData(L, c, 0, 1);
    auto b = MakeBattle(std::move(L), 10);
    b->carry.charge = 519.5f;
    BattleRules::KillCell(*b, 0);
    BattleRules::KillCell(*b, 1);
    EXPECT_FLOAT_EQ(b->carry.charge, 520);
    EXPECT_EQ(CountFx(*b, FxType::Ready), 1);
    EXPECT_TRUE(b->OverdriveReady());
    EXPECT_TRUE(b->TryOverdrive());
    BattleRules::KillCell(*b, 2);
    EXPECT_FLOAT_EQ(b->carry.charge, 0);  // no charge while overdrive runs
}

// Six eggs meet a caliber limit of 4, and those beyond it pay coins instead. The Egg event comes
// for both outcomes.
TEST(KillCell, EggRaisesCaliberUpToFourThenPays) {
    LevelData L = EmptyLevel();
    for (int c = 0; c < 6; c++) PutData(L, c, 0, 1, CellKind::Egg);
    auto b = MakeBattle(std::move(L), 10);
    for (int c = 0; c < 6; c++) BattleRules::KillCell(*b, c);
    EXPECT_EQ(b->carry.caliber, 4);
    EXPECT_EQ(b->carry.coins, 10);
    EXPECT_EQ(CountFx(*b, FxType::Egg), 6);
    EXPECT_FLOAT_EQ(b->fx.back().a, 4);
}

// KillCell does not burst the bomb itself; it queues a blast that StepPending sets off 0.07 s
// later. The neighbour loses about 4.88 of its 20 hit points.
TEST(KillCell, BombLeavesAQuickBlast) {
    LevelData L = EmptyLevel();
    PutData(L, 10, 10, 1, CellKind::Bomb);
    PutData(L, 12, 10, 20);
    auto b = MakeBattle(std::move(L), 10);
    BattleRules::KillCell(*b, LevelData::Index(10, 10));
    ASSERT_EQ(b->pools.pending.size(), 1u);
    EXPECT_FLOAT_EQ(b->pools.pending[0].t, 0.07f);
    EXPECT_FLOAT_EQ(b->pools.pending[0].r, 3.3f);
    BattleRules::StepPending(*b, 0.1f);
    // Distance 2 of radius 3.3: 7 x (1 - 0.5 x 2 / 3.3).
    EXPECT_NEAR(b->L.hp[LevelData::Index(12, 10)], 20 - 7 * (1 - 0.5f * 2 / 3.3f), 1e-4);
}

// A gate at power 5 pays 10 coins instead of a sixth level. A shield gate raises the maximum from
// 10 to 12 and refills even when its power is full. Its 17 x 5 = 85 cells leave remaining without
// adding to destroyed, so gates do not help the star count.
TEST(Gates, GrantPowerOrPayWhenMaxed) {
    struct Case { GateType gate; int before; int after; int coins; };
    const Case cases[] = {{GateType::Multi, 0, 1, 0}, {GateType::Laser, 4, 5, 0}, {GateType::Laser, 5, 5, 10},
                          {GateType::Shield, 5, 5, 10}};
    for (const Case& c : cases) {
        LevelData L = EmptyLevel();
        AddSlab(L, 0, 0, 17, 5, CellKind::Gate, 3, c.gate);
        auto b = MakeBattle(std::move(L), 10);
        b->carry.power[static_cast<int>(c.gate)] = c.before;
        b->carry.shield = 7;
        const int before = b->remaining;
        EXPECT_TRUE(BattleRules::Damage(*b, 3, 2, 5));
        EXPECT_FALSE(b->L.slabs[1].alive);
        EXPECT_EQ(b->carry.power[static_cast<int>(c.gate)], c.after);
        EXPECT_EQ(b->carry.coins, c.coins);
        EXPECT_EQ(b->carry.score, 500);
        EXPECT_EQ(b->remaining, before - 85);
        EXPECT_EQ(b->destroyed, 0);  // gate cells are not destroyed cells
        EXPECT_EQ(CountFx(*b, FxType::GateBreak), 1);
        EXPECT_EQ(CountFx(*b, FxType::Debris), 43);  // the cells with an even offset sum
        if (c.gate == GateType::Shield) {
            EXPECT_FLOAT_EQ(b->carry.maxShield, 12);
            EXPECT_FLOAT_EQ(b->carry.shield, 12);  // 7 + 6, capped at the new maximum
        }
    }
}

// Hits on opposite corners drain one shared pool, 10 - 4 - 4 = 2. The 1 stored for the cell itself
// stays untouched, so a gate cell's own hit points say nothing about how much the gate can take.
TEST(Gates, DamageGoesToTheSlabPool) {
    LevelData L = EmptyLevel();
    AddSlab(L, 0, 0, 17, 5, CellKind::Gate, 10, GateType::Rapid);
    auto b = MakeBattle(std::move(L), 10);
    BattleRules::Damage(*b, 0, 0, 4);
    BattleRules::Damage(*b, 16, 4, 4);
    EXPECT_FLOAT_EQ(b->L.slabs[1].hp, 2);
    EXPECT_TRUE(b->L.slabs[1].alive);
    EXPECT_FLOAT_EQ(b->L.hp[0], 1);
}

// A shattered cell gives either no fragments or four, so a single call proves little; over 36
// cells at least one burst must occur. With a parent of pierce 0 and power 5, the fragments have
// pierce 2 and carry the frag flag.
TEST(Shrapnel, FragmentsFlyUpwardsAndDoNotBurstAgain) {
    LevelData L = EmptyLevel();
    for (int c = 0; c < 36; c++) PutData(L, c, 0, 0.5f);
    auto b = MakeBattle(std::move(L), 10);
    b->carry.power[static_cast<int>(GateType::Shrapnel)] = 5;
    int fragments = 0;
    for (int c = 0; c < 36; c++) {
        const int before = b->pools.bulletCount;
        BattleRules::Shatter(*b, Up(c + 0.5f, 10.5f), c, 0);
        const int made = b->pools.bulletCount - before;
        EXPECT_TRUE(made == 0 || made == 4) << made;
        fragments += made;
    }
    EXPECT_GT(fragments, 0);
    for (int i = 0; i < b->pools.bulletCount; i++) {
        EXPECT_TRUE(b->pools.bullets[i].frag);
        EXPECT_GT(b->pools.bullets[i].vy, 0);
        EXPECT_EQ(b->pools.bullets[i].pierce, 2);
    }
}

// Row 5 stands at y 15 to 16 and hides row 9 behind it. The diagonal ray meets no cell and leaves
// through the right side, and the end point is filled in for a miss as well.
TEST(Raycast, FindsTheFirstOccupiedCellAlongTheLine) {
    LevelData L = EmptyLevel();
    PutData(L, 18, 5, 1);
    PutData(L, 18, 9, 1);
    auto b = MakeBattle(std::move(L), 10);
    int c = -1, r = -1;
    Vec2 end;
    EXPECT_TRUE(BattleRules::Raycast(*b, b->Gun(), {0, 1}, c, r, end));
    EXPECT_EQ(c, 18);
    EXPECT_EQ(r, 5);
    EXPECT_GE(end.y, 15);
    EXPECT_LT(end.y, 16);
    EXPECT_FALSE(BattleRules::Raycast(*b, b->Gun(), {0.7071f, 0.7071f}, c, r, end));
    EXPECT_GE(end.x, 36);
}

// Of the 2 s combo time 0.6 s come from the perk. Healing takes the shield from 8.5 to 9.5 and
// then to 10, not 10.5; the seventh kill leaves healCount at 1. The battle refers to perks by
// pointer, so the object is declared first and outlives it.
TEST(KillCell, PerksLengthenTheComboAndHealEveryFewCells) {
    LevelData L = EmptyLevel();
    for (int c = 0; c < 7; c++) PutData(L, c, 0, 1);
    PutData(L, 7, 0, 1, CellKind::Credit);
    Perks perks;
    perks.comboAdd = 0.6f;
    perks.healEvery = 3;
    Loadout lo;
    lo.perks = &perks;
    auto b = MakeBattle(std::move(L), 10, lo);
    b->carry.shield = 8.5f;
    for (int c = 0; c < 7; c++) BattleRules::KillCell(*b, c);
    EXPECT_FLOAT_EQ(b->comboTimer, 2.0f);
    EXPECT_FLOAT_EQ(b->carry.shield, 10);  // +1 after the third and the sixth cell, never above the maximum
    EXPECT_EQ(b->healCount, 1);

    b->fx.clear();
    BattleRules::KillCell(*b, 7);
    EXPECT_EQ(b->carry.coins, 1);
    ASSERT_EQ(CountFx(*b, FxType::Coin), 1);
    const Fx& coin = b->fx.back();
    EXPECT_EQ(coin.type, FxType::Coin);
    EXPECT_FLOAT_EQ(coin.x, 7.5f);
    EXPECT_FLOAT_EQ(coin.y, 10.5f);
    EXPECT_EQ(coin.tint, 8);
    EXPECT_FLOAT_EQ(coin.a, 1);
}

TEST(BossDeath, LastCoreSchedulesTheDeathBlastsAndPaysTheBounty) {
    struct Case { bool big; int blasts; int64_t score; int coins; };
    const Case cases[] = {{false, 10, 1500, 20}, {true, 26, 5000, 60}};
    for (const Case& c : cases) {
        LevelData L = testing::BossLevel({Mod::None}, c.big);
        AddSlab(L, 16, testing::BandRow + 2, 4, 3, CellKind::Core, 50);
        auto b = testing::Arrived(std::move(L));
        // This shard gives the death something to clear away; otherwise the empty spike pool below
        // would prove nothing.
        BattleRules::AddShard(*b, 0, 18, 20, {0, -5}, 1, 1, 1, 0, 6, 0);
        b->fx.clear();
        const int64_t score = b->carry.score;
        testing::Destroy(*b, testing::Core(*b));

        EXPECT_TRUE(b->bossDying);
        EXPECT_FLOAT_EQ(b->endTimer, 2.6f);
        EXPECT_TRUE(b->pools.spikes.empty());
        EXPECT_EQ(CountFx(*b, FxType::SpikeDeath), 0);  // cleared without events
        ASSERT_EQ(CountFx(*b, FxType::BossDeath), 1);
        EXPECT_EQ(b->fx.back().type, FxType::BossDeath);
        EXPECT_EQ(b->fx.back().tint, 6);
        EXPECT_EQ(b->carry.score - score, c.score);
        EXPECT_EQ(b->carry.coins, c.coins);
        ASSERT_EQ(static_cast<int>(b->pools.pending.size()), c.blasts) << "big " << c.big;
        // Blasts start 0.07 s apart. The last comes at 0.05 + 0.07 x 9 = 0.68 s, or at 1.8 s for a
        // big boss, well inside the 2.6 s countdown. Positions are in grid units within the band.
        // A cell of -1 ties a blast to no cell, and it spares the turret.
        for (int i = 0; i < c.blasts; i++) {
            const Pending& p = b->pools.pending[i];
            EXPECT_FLOAT_EQ(p.t, 0.05f + 0.07f * i);
            EXPECT_GE(p.gx, 1);
            EXPECT_LE(p.gx, 35);
            EXPECT_GE(p.gy, testing::BandRow);
            EXPECT_LE(p.gy, testing::BandRow + testing::BandH);
            EXPECT_FLOAT_EQ(p.r, 6.5f);
            EXPECT_FALSE(p.hurts);
            EXPECT_EQ(p.cell, -1);
        }
    }
}

}  // namespace
}  // namespace lumo
