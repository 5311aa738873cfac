/*
 * Checks a Battle as a whole: what its constructor takes from level and loadout, the figures it
 * derives, and how Update, scrolling, damage to the turret and the end check change it. A test
 * builds a level, moves it into a Battle directly or through MakeBattle, sets public fields to the
 * edge case it wants, steps time, and reads fields and the fx event list. A Battle built directly
 * starts with row 0 at world y 79, while MakeBattle's second argument chooses that height; the
 * grid comes down as scroll grows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "battle/Balance.h"
#include "battle/BattleFixture.h"
#include "battle/BattleRules.h"
#include "levels/LevelGen.h"

namespace lumo {
namespace {

using testing::AddSlab;
using testing::CountFx;
using testing::EmptyLevel;
using testing::MakeBattle;
using testing::PutData;

// The gate covers 17 x 5 = 85 cells, and the single data cell brings remaining to 86. Four shield
// levels give 18 where a default loadout starts with 10. The perks check compares addresses:
// without perks the battle points at the shared Perks::None() object.
TEST(Construction, StartsFromTheLevelAndTheLoadout) {
    LevelData L = EmptyLevel();
    PutData(L, 1, 1, 3);
    AddSlab(L, 0, 5, 17, 5, CellKind::Gate, 10);
    Loadout lo;
    lo.shieldLv = 4;
    lo.dmgLv = 3;
    lo.fireLv = 3;
    Battle b(std::move(L), lo);
    EXPECT_FLOAT_EQ(b.carry.shield, 18);
    EXPECT_FLOAT_EQ(b.carry.maxShield, 18);
    EXPECT_EQ(b.remaining, 86);  // gates included
    EXPECT_EQ(b.tier, 1);
    EXPECT_EQ(b.perks, &Perks::None());
    EXPECT_FLOAT_EQ(b.hp0[LevelData::Index(1, 1)], 3);
    EXPECT_EQ(b.state, BattleState::Playing);
    EXPECT_FLOAT_EQ(b.GridY0(), 79);
}

// Guards are recognised by their rows. The band covers rows 40 to 49, so the generator at row 41
// counts and the one at row 20 does not. The core's box is set to x 0 and width 9 and must come
// back as 16 and 2.
TEST(Construction, BossSetUpFindsCoresAndGuards) {
    LevelData L = EmptyLevel(60);
    L.bossRow = 40;
    L.bossH = 10;
    L.big = true;
    Slab& wrongBox = AddSlab(L, 16, 44, 2, 2, CellKind::Core, 100);
    wrongBox.x = 0;  // recomputed from the cells
    wrongBox.w = 9;
    AddSlab(L, 5, 41, 2, 2, CellKind::Generator, 9);
    AddSlab(L, 5, 20, 3, 2, CellKind::Generator, 9);  // a wall generator, not a guard
    Battle b(std::move(L), {});
    ASSERT_EQ(b.boss.cores.size(), 1u);
    EXPECT_EQ(b.boss.core, b.boss.cores[0]);
    EXPECT_EQ(b.boss.twinOpen, b.boss.core);
    EXPECT_EQ(b.boss.core->x, 16);
    EXPECT_EQ(b.boss.core->w, 2);
    EXPECT_EQ(b.boss.guards.size(), 1u);
    EXPECT_FLOAT_EQ(b.boss.hoverY, 35);
    EXPECT_TRUE(b.boss.bossDir == 1 || b.boss.bossDir == -1);
}

// Stars follow the destroyed share: two from 50 %, three from 80 %, otherwise one. A level with
// zero cells must give share 0 and one star instead of dividing by zero. Share and progress are
// clamped to 0..1, since destroyed can pass totalCells.
TEST(Properties, StarsShareAndProgress) {
    auto b = MakeBattle(EmptyLevel(), 79);
    b->L.totalCells = 0;
    EXPECT_EQ(b->Stars(), 1);
    EXPECT_FLOAT_EQ(b->DestroyedShare(), 0);
    EXPECT_FLOAT_EQ(b->Progress(), 0);

    struct Case { int destroyed; int stars; };
    b->L.totalCells = 100;
    for (const Case c : {Case{0, 1}, Case{49, 1}, Case{50, 2}, Case{79, 2}, Case{80, 3}, Case{100, 3}, Case{130, 3}}) {
        b->destroyed = c.destroyed;
        EXPECT_EQ(b->Stars(), c.stars) << c.destroyed;
        EXPECT_LE(b->DestroyedShare(), 1.0f);
    }
    b->destroyed = 130;  // rebuilt hull and mason walls are destroyable beyond the level's count
    EXPECT_FLOAT_EQ(b->DestroyedShare(), 1);
    b->scroll = 1e6f;
    EXPECT_FLOAT_EQ(b->Progress(), 1);
    b->scroll = -5;
    EXPECT_FLOAT_EQ(b->Progress(), 0);
}

// RowAt has to floor: 9.99 with row 0 at 10 gives -0.01, which a plain cast would turn into row 0
// instead of -1. NaN and infinity have no int value and converting them is undefined behaviour,
// hence the smallest int as the answer.
TEST(Properties, RowAtAndVisibleRows) {
    auto b = MakeBattle(EmptyLevel(40), 10);
    EXPECT_EQ(b->RowAt(10), 0);
    EXPECT_EQ(b->RowAt(9.99f), -1);
    EXPECT_EQ(b->RowAt(std::numeric_limits<float>::quiet_NaN()), std::numeric_limits<int>::min());
    EXPECT_EQ(b->RowAt(std::numeric_limits<float>::infinity()), std::numeric_limits<int>::min());
    EXPECT_EQ(b->FirstVisibleRow(), 0);
    EXPECT_EQ(b->LastVisibleRow(), 39);
    b->scroll = b->ViewTop + 1 - (-20.0f);  // row 0 far below the view
    EXPECT_EQ(b->FirstVisibleRow(), 20);
}

// Ch() counts chapters fully up to 9 and by 0.6 beyond, so chapter 19 weighs 9 + 0.6 x 10 = 15.
// Threat is multiplied by 1.25 when big is false: chapter 5 at wave 10 gives (0.62 + 0.425 + 0.15)
// x 1.25 = 1.49375.
TEST(Properties, ThreatAndChapterWeight) {
    struct Case { int chapter; int wave; bool big; float ch; float threat; };
    const Case cases[] = {{0, 0, false, 0, 0.62f * 1.25f},
                          {9, 0, true, 9, 0.62f + 0.085f * 9},
                          {19, 0, true, 15, 0.62f + 0.085f * 15},
                          {5, 10, false, 5, (0.62f + 0.085f * 5 + 0.15f) * 1.25f}};
    for (const Case& c : cases) {
        LevelData L = EmptyLevel();
        L.chapter = c.chapter;
        L.wave = c.wave;
        L.big = c.big;
        Battle b(std::move(L), {});
        EXPECT_FLOAT_EQ(b.Ch(), c.ch);
        EXPECT_NEAR(b.Threat(), c.threat, 1e-5);
    }
}

TEST(FrameStep, NothingMovesAfterTheEnd) {
    auto b = MakeBattle(EmptyLevel(), 10);
    b->state = BattleState::Won;
    b->Update(0.05f);
    EXPECT_FLOAT_EQ(b->time, 0);
    EXPECT_TRUE(b->fx.empty());
}

TEST(FrameStep, ComboExpiresAfterItsWindow) {
    auto b = MakeBattle(EmptyLevel(), 10);
    b->combo = b->lastMilestone = 30;
    b->comboTimer = 0.06f;
    b->Update(0.05f);
    EXPECT_EQ(b->combo, 30);
    b->Update(0.05f);
    EXPECT_EQ(b->combo, 0);
    EXPECT_EQ(b->lastMilestone, 0);
}

TEST(FrameStep, OverdriveRunsOutWithAnEvent) {
    auto b = MakeBattle(EmptyLevel(), 10);
    b->carry.charge = 520;
    ASSERT_TRUE(b->TryOverdrive());
    EXPECT_FALSE(b->TryOverdrive());
    int steps = 0;
    while (b->overdrive > 0 && steps < 1000) {
        b->Update(0.05f);
        steps++;
    }
    EXPECT_NEAR(steps, 130, 1);  // 6.5 s
    EXPECT_EQ(CountFx(*b, FxType::OverdriveOn), 1);
    EXPECT_EQ(CountFx(*b, FxType::OverdriveOff), 1);
}

TEST(FrameStep, OverdriveRefusedBelowFullCharge) {
    auto b = MakeBattle(EmptyLevel(), 10);
    b->carry.charge = 519.9f;
    EXPECT_FALSE(b->TryOverdrive());
    EXPECT_FLOAT_EQ(b->carry.charge, 519.9f);
    EXPECT_TRUE(b->fx.empty());
}

// Three hits on two cells leave two entries in hot, so a cell that is already hot is not listed
// again. The second 0.1 s would take the cell's remaining 0.3 below zero; its heat is clamped to 0
// and its entry dropped.
TEST(FrameStep, HeatCoolsAndLeavesTheHotList) {
    LevelData L = EmptyLevel();
    PutData(L, 3, 3, 10);
    PutData(L, 4, 3, 10);
    L.slabs.emplace_back();
    auto b = MakeBattle(std::move(L), 10);
    BattleRules::Damage(*b, 3, 3, 1);
    BattleRules::Damage(*b, 4, 3, 1);
    BattleRules::Damage(*b, 3, 3, 1);
    EXPECT_EQ(b->hot.size(), 2u);
    b->L.slabs[1].heat = 1;
    b->Update(0.1f);
    EXPECT_NEAR(b->heat[LevelData::Index(3, 3)], 0.3f, 1e-5);
    EXPECT_NEAR(b->L.slabs[1].heat, 0.5f, 1e-5);
    b->Update(0.1f);
    EXPECT_TRUE(b->hot.empty());
    EXPECT_FLOAT_EQ(b->heat[LevelData::Index(3, 3)], 0);
}

// The height of the lowest occupied row sets the pace. With speed 2 and a 0.1 s step the grid
// moves 2 x 3.5 x 0.1 = 0.7 far up, 0.2 once the row is at y 40, and 0.2 x 0.35 = 0.07 in
// overdrive.
TEST(Scroll, FastApproachThenNormalSpeed) {
    LevelData L = EmptyLevel(10);
    L.speed = 2;
    for (int c = 0; c < 36; c++) PutData(L, c, 0, 100);
    Battle b(std::move(L), {});
    BattleRules::Scroll(b, 0.1f);  // row 0 at y 79: far up, 3.5 x
    EXPECT_FLOAT_EQ(b.scroll, 0.7f);
    b.scroll = 79 - 40;  // row 0 at y 40
    BattleRules::Scroll(b, 0.1f);
    EXPECT_FLOAT_EQ(b.scroll, 39.2f);
    b.overdrive = 1;
    BattleRules::Scroll(b, 0.1f);
    EXPECT_FLOAT_EQ(b.scroll, 39.2f + 2 * 0.35f * 0.1f);
}

TEST(Scroll, StandsStillDuringFreezeAndBossDeath) {
    LevelData L = EmptyLevel(10);
    L.speed = 2;
    auto b = MakeBattle(std::move(L), 30);
    const float before = b->scroll;
    b->freeze = 3;
    b->Update(0.05f);
    EXPECT_FLOAT_EQ(b->scroll, before);
    EXPECT_GT(b->pools.bulletCount, 0);  // weapons still work
    b->freeze = 0;
    b->bossDying = true;
    b->endTimer = 10;
    BattleRules::Scroll(*b, 0.05f);
    EXPECT_FLOAT_EQ(b->scroll, before);
}

// lowRow climbs past the empty rows 0 and 1 to the cell in row 2. Once everything has gone by it
// stops at 6, the row count, and repeated calls must not push it further.
TEST(Scroll, LowRowSkipsPassedAndEmptyRowsButNeverPassesRows) {
    LevelData L = EmptyLevel(6);
    L.speed = 3;
    PutData(L, 0, 2, 1);
    auto b = MakeBattle(std::move(L), 20);
    BattleRules::Scroll(*b, 0.01f);
    EXPECT_EQ(b->lowRow, 2);
    b->scroll += 100;  // everything has passed the turret
    for (int i = 0; i < 5; i++) BattleRules::Scroll(*b, 0.01f);
    EXPECT_EQ(b->lowRow, 6);
}

TEST(Scroll, BossArrivesAtHoverHeightAndTheScrollStops) {
    LevelData L = LevelGen::Generate(1);
    Battle b(std::move(L), {});
    int guard = 0;
    while (!b.boss.bossHover && guard++ < 200000) {
        BattleRules::Scroll(b, 0.05f);
        b.fx.clear();
    }
    ASSERT_TRUE(b.boss.bossHover);
    EXPECT_LE(b.GridY0() + b.L.bossRow, 39);
    // The boss may end a little under 39, but by no more than one fast step: 2.3 x 3.5 x 0.05 =
    // 0.4025.
    EXPECT_GT(b.GridY0() + b.L.bossRow, 39 - 2.3f * 3.5f * 0.05f - 1e-3f);
    const float at = b.scroll;
    BattleRules::Scroll(b, 0.05f);
    EXPECT_FLOAT_EQ(b.scroll, at);
}

// Both endings fall due in one call: the 0.05 s step exceeds the 0.01 s left on the countdown, and
// a hit of 1 on a shield of 0.2 leaves 0, not -0.8.
TEST(EndCheck, LossTakesPrecedenceOverAWin) {
    auto b = MakeBattle(EmptyLevel(), 10);
    b->bossDying = true;
    b->endTimer = 0.01f;
    b->carry.shield = 0.2f;
    BattleRules::Hurt(*b, 1, 18, 5, Battle::HurtOther);
    BattleRules::CheckEnd(*b, 0.05f);
    EXPECT_EQ(b->state, BattleState::Lost);
    EXPECT_FLOAT_EQ(b->carry.shield, 0);
    EXPECT_EQ(CountFx(*b, FxType::Death), 1);
    EXPECT_EQ(CountFx(*b, FxType::Win), 0);
}

TEST(EndCheck, WinComesAfterTheDeathCountdown) {
    auto b = MakeBattle(EmptyLevel(), 10);
    b->bossDying = true;
    b->endTimer = 2.6f;
    int steps = 0;
    while (b->state == BattleState::Playing && steps < 100) {
        b->Update(0.05f);
        steps++;
    }
    EXPECT_EQ(b->state, BattleState::Won);
    EXPECT_NEAR(steps, 52, 1);
    EXPECT_EQ(b->pools.bulletCount, 0);  // the gun is silent while the boss dies
}

TEST(Hurt, CostsShieldBreaksTheComboAndFlashes) {
    auto b = MakeBattle(EmptyLevel(), 10);
    b->combo = 40;
    b->lastMilestone = 40;
    BattleRules::Hurt(*b, 2.5f, 3, 4, Battle::HurtShard);
    EXPECT_FLOAT_EQ(b->carry.shield, 7.5f);
    EXPECT_EQ(b->combo, 0);
    EXPECT_EQ(b->lastMilestone, 0);
    EXPECT_FLOAT_EQ(b->hurtFlash, 0.25f);
    ASSERT_EQ(b->fx.size(), 1u);
    EXPECT_EQ(b->fx[0].tint, Battle::HurtShard);
    EXPECT_FLOAT_EQ(b->fx[0].a, 2.5f);
}

// The running combo and the destroyed count start again at 0, while the carried shield stays at
// 7.5 of 14 without a refill from the loadout. The score does not fit in 32 bits, so a narrower
// type on the way would fail here.
TEST(CarryOver, NextWaveStartsWhereTheLastEnded) {
    auto a = MakeBattle(EmptyLevel(), 10);
    a->carry.power = {1, 2, 3, 4, 5, 0, 1, 2, 3, 4};
    a->carry.caliber = 3;
    a->carry.shield = 7.5f;
    a->carry.maxShield = 14;
    a->carry.charge = 123;
    a->carry.coins = 77;
    a->carry.score = 123456789012LL;
    a->carry.bestCombo = 88;
    a->combo = 12;
    a->destroyed = 500;
    const Carry c = a->Carry();
    Battle b(EmptyLevel(), {}, &c);
    EXPECT_EQ(b.carry.power, a->carry.power);
    EXPECT_EQ(b.carry.caliber, 3);
    EXPECT_FLOAT_EQ(b.carry.shield, 7.5f);
    EXPECT_FLOAT_EQ(b.carry.maxShield, 14);
    EXPECT_FLOAT_EQ(b.carry.charge, 123);
    EXPECT_EQ(b.carry.coins, 77);
    EXPECT_EQ(b.carry.score, 123456789012LL);
    EXPECT_EQ(b.carry.bestCombo, 88);
    EXPECT_EQ(b.combo, 0);
    EXPECT_EQ(b.destroyed, 0);
}

TEST(Fx, EveryTypeHasItsName) {
    EXPECT_STREQ(FxTypeName(FxType::Hit), "Hit");
    EXPECT_STREQ(FxTypeName(FxType::GateBreak), "GateBreak");
    EXPECT_STREQ(FxTypeName(FxType::Egg), "Egg");
    EXPECT_STREQ(FxTypeName(static_cast<FxType>(99)), "?");
}

}  // namespace
}  // namespace lumo
