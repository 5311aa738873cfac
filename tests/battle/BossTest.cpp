/*
 * Checks the boss rules: arrival, phase changes, the twin, guard and regrow behaviour, and the
 * charge, slam and spike attacks. A few tests take a generated level, place the band just above
 * its hover height with NearArrival and let the battle scroll it in. The others put cores and
 * generators into a hand-made level first, because Arrived takes the level over and runs the
 * arrival on it, and then call BattleRules directly with chosen time steps. Results are read from
 * the battle's fields and from its event list, which keeps growing until it is cleared, so tests
 * clear it before counting the events of one step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "battle/Balance.h"
#include "battle/BossFixture.h"
#include "battle/BattleRules.h"
#include "levels/LevelGen.h"
#include "shared/MathUtil.h"

namespace lumo {
namespace {

using testing::AddSlab;
using testing::Arrived;
using testing::BandRow;
using testing::BossLevel;
using testing::CountFx;
using testing::Destroy;
using testing::EmptyLevel;
using testing::MakeBattle;
using testing::Occupied;
using testing::PutData;


// Searches from the back, so the newest event of the type wins. The result is null when there is
// none and points into b.fx, so use it before the list is cleared or added to.
const Fx* Last(const Battle& b, FxType t) {
    for (auto it = b.fx.rbegin(); it != b.fx.rend(); ++it) {
        if (it->type == t) return &*it;
    }
    return nullptr;
}

// The first cell of kind k in the boss band, or -1.
int FirstCell(const Battle& b, CellKind k) {
    // Cells are numbered row by row, so i / Battle::C is the row and i % Battle::C the column. The
    // lowest band row that holds the kind is found first.
    for (int i = 0; i < b.L.CellCount(); i++) {
        if (b.L.kind[i] == k && b.InBand(i / Battle::C)) return i;
    }
    return -1;
}

// Puts the band's bottom `above` units over the hover height.
void NearArrival(Battle& b, float above) { b.scroll = b.ViewTop + 1 - (b.boss.hoverY + above - b.L.bossRow); }

// The band stops 2 units short of its hover height, so the arrival has not run and both the core
// and the hull must turn every hit away.
TEST(BossArrival, BandDeflectsEveryHitBeforeArrival) {
    for (int level : {5, 1}) {
        Battle b(LevelGen::Generate(level), {});
        ASSERT_FALSE(b.boss.cores.empty()) << level;
        NearArrival(b, 2);
        const Slab& core = *b.boss.core;
        const float coreHp = core.hp;
        const int shell = FirstCell(b, CellKind::Shell);
        const int coreCell = FirstCell(b, CellKind::Core);
        ASSERT_GE(shell, 0);
        ASSERT_GE(coreCell, 0);
        const float shellHp = b.L.hp[shell];

        // Damage returns true although nothing is lost: a deflected hit still counts as a hit.
        EXPECT_TRUE(BattleRules::Damage(b, coreCell % Battle::C, coreCell / Battle::C, 50));
        EXPECT_TRUE(BattleRules::Damage(b, shell % Battle::C, shell / Battle::C, 50));
        EXPECT_FLOAT_EQ(core.hp, coreHp);
        EXPECT_FLOAT_EQ(b.L.hp[shell], shellHp);
        // Two hits were deflected above, yet only one event may appear, because deflectFx holds
        // back the second.
        EXPECT_EQ(CountFx(b, FxType::Deflect), 1) << "one deflect event per step";
        EXPECT_EQ(CountFx(b, FxType::CoreHit), 0);

        // A bullet flying into the hull is spent without damage.
        const int c = shell % Battle::C, r = shell / Battle::C;
        // The bullet starts 0.2 below the shell cell, in the middle of its column. At speed 62 a
        // step of 0.01 s carries it 0.62 up, which is enough to enter the cell.
        b.pools.bullets[0] = Bullet{c + 0.5f, b.GridY0() + r - 0.2f, 0, 62, 50, 0, -1, false, false};
        b.pools.bulletCount = 1;
        b.deflectFx = false;
        BattleRules::StepBullets(b, 0.01f);
        EXPECT_EQ(b.pools.bulletCount, 0);
        EXPECT_FLOAT_EQ(b.L.hp[shell], shellHp);
    }
}

// Lets the normal update scroll the boss in and checks where it stops and how its hit points grow
// with the powers the player carries.
TEST(BossArrival, ScrollStopsAtHoverHeightAndScalesTheBoss) {
    for (int level : {5, 1}) {
        Battle b(LevelGen::Generate(level), {});
        // A shield this large cannot run out during the test, so hits taken on the way do not end
        // the battle.
        b.carry.shield = 1e9f;
        b.carry.power[static_cast<int>(GateType::Multi)] = 2;
        b.carry.power[static_cast<int>(GateType::Missile)] = 1;
        b.carry.power[static_cast<int>(GateType::Pierce)] = 3;
        b.carry.power[static_cast<int>(GateType::Shield)] = 5;  // does not count
        // With these powers m = 1 + 0.6 + 0.25 + 0.3 = 2.15 and h = 0.4 + 0.45 * 2.15 = 1.3675.
        // Cores grow by the full m, the hull by the weaker h.
        const float m = 1 + 0.3f * 2 + 0.25f * 1 + 0.1f * 3;
        const float h = 0.4f + 0.45f * m;
        // The core's and the shell's hit points must be read before the arrival, which multiplies
        // them in place.
        const float coreMax = b.boss.core->maxHp;
        const int shell = FirstCell(b, CellKind::Shell);
        ASSERT_GE(shell, 0);
        const float shellHp = b.L.hp[shell];

        NearArrival(b, 0.5f);
        int steps = 0;
        // The limit of 600 steps, 10 seconds, turns a boss that never arrives into a failed
        // assertion below instead of an endless loop.
        while (!b.boss.bossHover && steps < 600) {
            // Clearing before each update leaves just the events of the last step, the one in
            // which the boss arrived.
            b.fx.clear();
            b.Update(1 / 60.0f);
            steps++;
        }
        ASSERT_TRUE(b.boss.bossHover) << level;
        EXPECT_EQ(CountFx(b, FxType::BossArrive), 1);
        const float bottom = b.GridY0() + b.L.bossRow;
        EXPECT_LE(bottom, b.boss.hoverY);
        // The scroll moves in whole steps, so the band may end slightly below the hover height,
        // but by no more than one step at 3.5 times the level's speed. The extra 0.001 allows for
        // rounding.
        EXPECT_GT(bottom, b.boss.hoverY - 3.5f * b.L.speed / 60.0f - 1e-3f);
        EXPECT_FLOAT_EQ(b.boss.core->maxHp, m * coreMax);
        EXPECT_FLOAT_EQ(b.hp0[shell], h * shellHp);
        ASSERT_EQ(b.boss.shellKind.size(), static_cast<size_t>(b.L.bossH) * Battle::C);
        // The hull snapshot covers the band alone, so its rows count from bossRow: a cell in the
        // band's second row and column 4 has index Battle::C + 4.
        EXPECT_EQ(b.boss.shellKind[(shell / Battle::C - b.L.bossRow) * Battle::C + shell % Battle::C], CellKind::Shell);

        const float scroll = b.scroll;
        for (int i = 0; i < 30; i++) b.Update(1 / 60.0f);
        EXPECT_FLOAT_EQ(b.scroll, scroll) << "the scroll stops for good";
    }
}

// With n phases, phase k begins when the remaining share falls to about 1 - k / n. Two phases
// change at 0.5, and 0.5 itself already belongs to phase 1; three change near 0.67 and 0.33, so
// 0.34 is still phase 1.
TEST(BossPhases, ThresholdsFollowTheCoresRemainingShare) {
    struct Case { int phases; float share; int phase; };
    const Case cases[] = {{2, 0.51f, 0}, {2, 0.5f, 1},  {2, 0.05f, 1}, {3, 0.7f, 0},
                          {3, 0.66f, 1}, {3, 0.34f, 1}, {3, 0.33f, 2}, {3, 0.01f, 2}};
    for (const Case& c : cases) {
        LevelData L = BossLevel({});
        // The list's length sets the number of phases. Mod::None gives each phase no behaviour of
        // its own that could disturb the check.
        L.def.phases.assign(static_cast<size_t>(c.phases), Mod::None);
        AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
        auto b = Arrived(std::move(L));
        // Writing hp directly gives the exact share, and the phase change is then left to
        // BossUpdate, which compares the share with the thresholds.
        b->boss.core->hp = c.share * b->boss.core->maxHp;
        BattleRules::BossUpdate(*b, 0.01f);
        EXPECT_EQ(b->boss.bossPhase, c.phase) << c.phases << " phases at " << c.share;
        EXPECT_EQ(CountFx(*b, FxType::PhaseShift), c.phase > 0 ? 1 : 0);
    }
}

TEST(BossPhases, BigHitSkipsAPhaseAndPhasesNeverGoBack) {
    LevelData L = BossLevel({Mod::None, Mod::None, Mod::None});
    AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
    auto b = Arrived(std::move(L));
    // 75 of 100 leaves a share of 0.25, below both thresholds of a three-phase boss, so the next
    // update goes straight from phase 0 to 2 with a single event.
    BattleRules::Damage(*b, 17, 33, 75);
    BattleRules::BossUpdate(*b, 0.01f);
    EXPECT_EQ(b->boss.bossPhase, 2);
    ASSERT_EQ(CountFx(*b, FxType::PhaseShift), 1);
    EXPECT_FLOAT_EQ(Last(*b, FxType::PhaseShift)->a, 2);
    // The phase change sets the stun to 1.2 before the same update takes its 0.01 s off, which
    // leaves 1.19.
    EXPECT_NEAR(b->boss.stun, 1.2f - 0.01f, 1e-6);

    // Back at full health the share would mean phase 0 again, but the phase may only rise.
    b->boss.core->hp = b->boss.core->maxHp;
    b->fx.clear();
    BattleRules::BossUpdate(*b, 0.01f);
    EXPECT_EQ(b->boss.bossPhase, 2);
    EXPECT_EQ(CountFx(*b, FxType::PhaseShift), 0);
}

// Calls NextPhase directly, without bringing the core's health down, to look at everything a phase
// change resets.
TEST(BossPhases, PhaseChangeClearsShardsResetsTimersAndRestoresTheHull) {
    LevelData L = BossLevel({Mod::Spikes, Mod::Spikes});
    AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
    auto b = Arrived(std::move(L));
    BattleRules::AddShard(*b, 0, 10, 20, {}, 1, 1, 1, 0, 3, 0);
    // Kind 5 is the mine. Shooting one down could leave a blast in pools.pending, which a phase
    // change must not do.
    BattleRules::AddShard(*b, 5, 12, 22, {}, 1, 1, 1, 0, 6, 0);
    BattleRules::Damage(*b, 12, BandRow, 1e6f);  // a hull cell
    ASSERT_EQ(b->L.KindAt(12, BandRow), CellKind::Empty);
    const int before = b->remaining;
    // These two values differ from what the phase change must leave behind, so the checks below
    // cannot pass by accident.
    b->boss.tSpike = 0.4f;
    b->boss.bossBlink = true;
    b->fx.clear();

    BattleRules::NextPhase(*b, 1);
    EXPECT_TRUE(b->pools.spikes.empty());
    EXPECT_EQ(CountFx(*b, FxType::SpikeDeath), 2);
    EXPECT_FLOAT_EQ(b->fx.front().a, 0) << "shards cleared by a phase pay nothing";
    EXPECT_TRUE(b->pools.pending.empty()) << "a cleared mine leaves no blast";
    EXPECT_FLOAT_EQ(b->boss.tSpike, 2);
    EXPECT_FLOAT_EQ(b->boss.tCharge, 4);
    EXPECT_FLOAT_EQ(b->boss.tSlam, 6);
    EXPECT_FALSE(b->boss.bossBlink);
    EXPECT_FLOAT_EQ(b->boss.stun, 1.2f);
    EXPECT_EQ(b->L.KindAt(12, BandRow), CellKind::Shell);
    // The count was taken after the hull cell was destroyed, so the restored cell adds exactly
    // one. The next check compares the counter with the grid itself.
    EXPECT_EQ(b->remaining, before + 1);
    EXPECT_EQ(b->remaining, Occupied(*b));
    EXPECT_EQ(b->L.slabs.size(), 2u) << "a mini-boss drops no gates";
}

// A big boss drops a pair of gates when its phase changes, but only if two different types are
// still of use. With 8 types maxed one other and Shield remain, which is just enough; with 9 only
// Shield is left and nothing drops.
TEST(BossPhases, BigBossDropsTwoDifferentGatesItCanStillUse) {
    struct Case { int maxed; bool drops; };
    // maxed: how many of the types other than Shield are already at 5 (from Multi upwards).
    const Case cases[] = {{0, true}, {8, true}, {9, false}};
    // Eight seeds each, so that a repeated draw of the right gate is bound to happen.
    for (int i = 0; i < 24; i++) {
        // i % 3 picks the case and i / 3 the level, so each case runs on levels 1 to 8.
        const Case c = cases[i % 3];
        LevelData L = BossLevel({Mod::None, Mod::None}, true);
        L.level = 1 + i / 3;
        AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
        // The left gate starts at column 2, row 21 and lands on top of this cell. The remaining
        // count must then not include the covered cell twice.
        PutData(L, 5, 22, 3);  // under the left gate
        auto b = Arrived(std::move(L));
        int maxed = 0;
        for (int g = 0; g < GateTypeCount && maxed < c.maxed; g++) {
            // Shield is passed over without being counted, so c.maxed counts only the other types.
            if (static_cast<GateType>(g) == GateType::Shield) continue;
            b->carry.power[g] = 5;
            maxed++;
        }
        BattleRules::NextPhase(*b, 1);
        if (!c.drops) {
            EXPECT_EQ(b->L.slabs.size(), 2u);
            continue;
        }
        ASSERT_EQ(b->L.slabs.size(), 4u) << c.maxed;
        // A level with one added core already holds two slab entries, so the new gates are found
        // at 2 and 3, the left one first.
        const Slab& left = b->L.slabs[2];
        const Slab& right = b->L.slabs[3];
        EXPECT_EQ(left.x, 2);
        EXPECT_EQ(right.x, 21);
        EXPECT_EQ(left.y, BandRow - 9);
        EXPECT_NE(left.gate, right.gate);
        for (const Slab* s : {&left, &right}) {
            const int g = static_cast<int>(s->gate);
            // A power of 5 is the limit, so a gate is useful only up to 4. Shield is exempt from
            // that limit.
            EXPECT_TRUE(s->gate == GateType::Shield || b->carry.power[g] <= 4);
            EXPECT_FLOAT_EQ(s->maxHp, 26 * b->L.startHp);
        }
        EXPECT_EQ(b->remaining, Occupied(*b));
    }
}

// Repeats the phase change on real levels, where several cores may share the boss's health and the
// band's row differs from level to level.
TEST(BossPhases, GeneratedBigBossHalfDownChangesPhaseAndDropsGates) {
    for (int level : {5, 10, 15}) {
        Battle b(LevelGen::Generate(level), {});
        ASSERT_TRUE(b.L.big);
        ASSERT_EQ(b.L.def.phases.size(), 2u);
        b.carry.shield = 1e9f;
        NearArrival(b, 0.01f);
        for (int i = 0; i < 10 && !b.boss.bossHover; i++) b.Update(1 / 60.0f);
        ASSERT_TRUE(b.boss.bossHover) << level;
        // Taken after the arrival, so that the comparison below sees only the slabs added by the
        // phase change.
        const size_t slabs = b.L.slabs.size();
        // Take every core to just under half its hit points.
        for (Slab* c : b.boss.cores) c->hp = c->maxHp * 0.499f;
        b.fx.clear();
        BattleRules::BossUpdate(b, 1 / 60.0f);
        EXPECT_EQ(b.boss.bossPhase, 1) << level;
        EXPECT_EQ(CountFx(b, FxType::PhaseShift), 1);
        // The gates are placed 9 rows below the band, so they are expected only where that row is
        // above 0.
        if (b.L.bossRow - 9 > 0) {
            ASSERT_EQ(b.L.slabs.size(), slabs + 2) << level;
            EXPECT_EQ(b.L.slabs[slabs].kind, CellKind::Gate);
            // A slab's id must equal its index in the list, also for slabs added during the
            // battle.
            EXPECT_EQ(b.L.slabs[slabs + 1].id, static_cast<int>(slabs + 1));
        }
        EXPECT_EQ(b.remaining, Occupied(b));
    }
}

// The slam flag is set by hand. The phase still changes, but the list keeps its two entries
// because no gates may drop while the band is moving.
TEST(BossPhases, NoGatesWhileASlamIsUnderWay) {
    LevelData L = BossLevel({Mod::None, Mod::None}, true);
    AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
    auto b = Arrived(std::move(L));
    b->boss.slamming = true;
    BattleRules::NextPhase(*b, 1);
    EXPECT_EQ(b->L.slabs.size(), 2u);
}

TEST(BossTwin, OnlyTheOpenCoreTakesDamageAndTheCoresSwapEveryFiveSeconds) {
    LevelData L = BossLevel({Mod::Twin});
    AddSlab(L, 13, 33, 2, 2, CellKind::Core, 100);
    AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
    AddSlab(L, 21, 33, 2, 2, CellKind::Core, 100);
    auto b = Arrived(std::move(L));
    Slab& a = *b->boss.cores[0];
    Slab& c1 = *b->boss.cores[1];
    ASSERT_EQ(b->boss.twinOpen, &a);

    BattleRules::Damage(*b, c1.x, c1.y, 10);
    EXPECT_FLOAT_EQ(c1.hp, 100);
    EXPECT_EQ(CountFx(*b, FxType::Deflect), 1);
    BattleRules::Damage(*b, a.x, a.y, 10);
    EXPECT_FLOAT_EQ(a.hp, 90);

    // 19 updates of 0.25 s make 4.75 s, just short of the swap; the twentieth reaches 5 s.
    // Quarters add up exactly in binary, so no rounding can shift the swap by a step.
    for (int i = 0; i < 19; i++) BattleRules::BossUpdate(*b, 0.25f);
    EXPECT_EQ(b->boss.twinOpen, &a);
    b->fx.clear();
    BattleRules::BossUpdate(*b, 0.25f);
    ASSERT_EQ(b->boss.twinOpen, &c1);
    ASSERT_EQ(CountFx(*b, FxType::Swap), 1);
    EXPECT_FLOAT_EQ(b->fx.back().x, b->SlabCentre(c1).x);
    // The earlier deflection set this flag. Clearing it by hand does the work of a new step, since
    // no full update runs here.
    b->deflectFx = false;
    BattleRules::Damage(*b, a.x, a.y, 10);
    EXPECT_FLOAT_EQ(a.hp, 90) << "the closed core deflects";

    // Destroying the open core opens the first living core at once.
    Destroy(*b, c1);
    EXPECT_FALSE(c1.alive);
    EXPECT_EQ(b->boss.twinOpen, &a);
    BattleRules::Damage(*b, a.x, a.y, 10);
    EXPECT_FLOAT_EQ(a.hp, 80);
}

// With core 1 destroyed, the order of swaps must be 0, then 2, then 0 again.
TEST(BossTwin, SwapSkipsDeadCoresAndWraps) {
    LevelData L = BossLevel({Mod::Twin});
    AddSlab(L, 13, 33, 2, 2, CellKind::Core, 100);
    AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
    AddSlab(L, 21, 33, 2, 2, CellKind::Core, 100);
    auto b = Arrived(std::move(L));
    b->boss.twinOpen = b->boss.cores[1];
    Destroy(*b, *b->boss.cores[1]);
    EXPECT_EQ(b->boss.twinOpen, b->boss.cores[0]);
    // twinT counts up to 5, so this makes the swap due at the next update without waiting.
    b->boss.twinT = 5;
    BattleRules::BossUpdate(*b, 0.01f);
    EXPECT_EQ(b->boss.twinOpen, b->boss.cores[2]);
    b->boss.twinT = 5;
    BattleRules::BossUpdate(*b, 0.01f);
    EXPECT_EQ(b->boss.twinOpen, b->boss.cores[0]);
}

TEST(BossGuard, CoresDeflectUntilTheGuardsFallAndTheGuardsReturnAfterTenSeconds) {
    LevelData L = BossLevel({Mod::Guard});
    AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
    AddSlab(L, 14, 35, 2, 1, CellKind::Generator, 9);
    AddSlab(L, 20, 35, 2, 1, CellKind::Generator, 9);
    auto b = Arrived(std::move(L));
    ASSERT_EQ(b->boss.guards.size(), 2u);
    Slab& core = *b->boss.core;
    Slab& g1 = *b->boss.guards[0];
    Slab& g2 = *b->boss.guards[1];

    BattleRules::Damage(*b, 17, 33, 10);
    EXPECT_FLOAT_EQ(core.hp, 100);
    Destroy(*b, g1);
    EXPECT_FLOAT_EQ(b->boss.guardDown, 0) << "one guard still stands";
    BattleRules::Damage(*b, 17, 33, 10);
    EXPECT_FLOAT_EQ(core.hp, 100);

    // Read after the first guard fell, so the 300 points below belong to the second guard alone.
    const int64_t score = b->carry.score;
    b->fx.clear();
    Destroy(*b, g2);
    EXPECT_FLOAT_EQ(b->boss.guardDown, Balance::GuardDownTime);
    EXPECT_EQ(b->carry.score, score + 300);
    EXPECT_EQ(CountFx(*b, FxType::GenBreak), 1);
    ASSERT_NE(Last(*b, FxType::Interrupt), nullptr);
    EXPECT_EQ(Last(*b, FxType::Interrupt)->tint, 9);
    BattleRules::Damage(*b, 17, 33, 10);
    EXPECT_FLOAT_EQ(core.hp, 90);

    // 39 updates make 9.75 s and the guards are still down; the fortieth completes the 10 s and
    // brings both back.
    for (int i = 0; i < 39; i++) BattleRules::BossUpdate(*b, 0.25f);
    EXPECT_FALSE(g1.alive);
    b->fx.clear();
    BattleRules::BossUpdate(*b, 0.25f);
    EXPECT_TRUE(g1.alive);
    EXPECT_TRUE(g2.alive);
    EXPECT_FLOAT_EQ(g1.hp, g1.maxHp);
    EXPECT_EQ(CountFx(*b, FxType::Revive), 2);
    EXPECT_EQ(b->L.KindAt(14, 35), CellKind::Generator);
    // The second generator spans columns 20 and 21, so this checks that its far cell was restored
    // too, not just its corner.
    EXPECT_EQ(b->L.tint[LevelData::Index(21, 35)], 9);
    EXPECT_EQ(b->remaining, Occupied(*b));
    b->deflectFx = false;
    BattleRules::Damage(*b, 17, 33, 10);
    EXPECT_FLOAT_EQ(core.hp, 90) << "guarded again";
}

// The first loss of a core starts its timer instead of ending the fight, because the other core
// still stands. A second loss is final.
TEST(BossRegrow, ADestroyedCoreComesBackOnceWithHalfItsHp) {
    LevelData L = BossLevel({Mod::Regrow});
    AddSlab(L, 13, 33, 2, 2, CellKind::Core, 100);
    AddSlab(L, 21, 33, 2, 2, CellKind::Core, 100);
    auto b = Arrived(std::move(L));
    Slab& a = *b->boss.cores[0];
    const int64_t score = b->carry.score;
    Destroy(*b, a);
    EXPECT_FALSE(a.alive);
    EXPECT_FALSE(b->bossDying);
    EXPECT_EQ(b->carry.score, score + 1500);
    EXPECT_FLOAT_EQ(a.timer, Balance::RegrowTime);
    ASSERT_NE(Last(*b, FxType::Explosion), nullptr);
    EXPECT_FLOAT_EQ(Last(*b, FxType::Explosion)->a, 5);

    // 47 updates make 11.75 s; the next one reaches 12 s and the core returns with 50 of its 100
    // hit points.
    for (int i = 0; i < 47; i++) BattleRules::BossUpdate(*b, 0.25f);
    EXPECT_FALSE(a.alive);
    BattleRules::BossUpdate(*b, 0.25f);
    ASSERT_TRUE(a.alive);
    EXPECT_FLOAT_EQ(a.hp, 50);
    EXPECT_EQ(b->L.KindAt(13, 33), CellKind::Core);
    EXPECT_EQ(b->L.tint[LevelData::Index(14, 34)], 6);
    EXPECT_EQ(b->remaining, Occupied(*b));

    Destroy(*b, a);
    // 15 s is longer than the regrow time, so a second return would have shown by now.
    for (int i = 0; i < 60; i++) BattleRules::BossUpdate(*b, 0.25f);
    EXPECT_FALSE(a.alive) << "only once";
}

// Victory depends on living cores only: a core that is one second into its regrow wait does not
// hold it back.
TEST(BossRegrow, TheLastCoreWinsEvenWhileAnotherWaitsToRegrow) {
    LevelData L = BossLevel({Mod::Regrow});
    AddSlab(L, 13, 33, 2, 2, CellKind::Core, 100);
    AddSlab(L, 21, 33, 2, 2, CellKind::Core, 100);
    auto b = Arrived(std::move(L));
    Destroy(*b, *b->boss.cores[0]);
    BattleRules::BossUpdate(*b, 1);
    Destroy(*b, *b->boss.cores[1]);
    EXPECT_TRUE(b->bossDying);
    EXPECT_FLOAT_EQ(b->endTimer, 2.6f);
    EXPECT_EQ(CountFx(*b, FxType::BossDeath), 1);
}

// Losing a core sets its timer in any phase, but without Mod::Regrow 15 s of updates must leave it
// untouched.
TEST(BossRegrow, RegrowTimerOnlyRunsInARegrowPhase) {
    LevelData L = BossLevel({Mod::None});
    AddSlab(L, 13, 33, 2, 2, CellKind::Core, 100);
    AddSlab(L, 21, 33, 2, 2, CellKind::Core, 100);
    auto b = Arrived(std::move(L));
    Destroy(*b, *b->boss.cores[0]);
    for (int i = 0; i < 60; i++) BattleRules::BossUpdate(*b, 0.25f);
    EXPECT_FALSE(b->boss.cores[0]->alive);
    EXPECT_FLOAT_EQ(b->boss.cores[0]->timer, Balance::RegrowTime);
}

TEST(BossCharge, TheChargeOrbWaitsWhileAnotherExists) {
    LevelData L = BossLevel({Mod::Charge});
    AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
    auto b = Arrived(std::move(L));
    Spike orb;
    // Kind 4 is the charge orb. While one is in play, a charge that falls due is held back.
    orb.kind = 4;
    orb.hp = 1;
    orb.delay = 2;
    b->pools.spikes.push_back(orb);
    b->boss.tCharge = 0.001f;
    BattleRules::BossUpdate(*b, 0.05f);
    EXPECT_EQ(b->pools.spikes.size(), 1u);
    // The timer stays at or below zero rather than starting over, so the next orb comes as soon as
    // the way is free.
    EXPECT_LE(b->boss.tCharge, 0);

    BattleRules::HitSpike(*b, 0, 5);  // shot down: the boss is stunned
    EXPECT_FLOAT_EQ(b->boss.stun, Balance::StunTime);
    // A stunned boss does not attack, so the stun earned by shooting the orb down has to be
    // removed before the next charge can start.
    b->boss.stun = 0;
    BattleRules::BossUpdate(*b, 0.05f);
    ASSERT_EQ(b->pools.spikes.size(), 1u);
    const Spike& s = b->pools.spikes[0];
    EXPECT_EQ(s.kind, 4);
    EXPECT_FLOAT_EQ(s.x, b->BossCentre().x);
    EXPECT_FLOAT_EQ(s.y, b->GridY0() + BandRow - 1.5f);
    EXPECT_FLOAT_EQ(s.hp, 4 * b->L.startHp + 10);
    EXPECT_FLOAT_EQ(s.delay, Balance::ChargeTime);
    EXPECT_FLOAT_EQ(b->boss.tCharge, 9);
}

TEST(BossCharge, AFullShardCapRetriesAfterOneSecond) {
    LevelData L = BossLevel({Mod::Charge});
    AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
    auto b = Arrived(std::move(L));
    // AddShard returns false once the cap is reached, which ends this loop with the pool full.
    while (BattleRules::AddShard(*b, 0, 5, 60, {}, 1, 1, 1, 5, 6, 0)) {
    }
    b->boss.tCharge = 0.001f;
    BattleRules::BossUpdate(*b, 0.05f);
    EXPECT_FLOAT_EQ(b->boss.tCharge, 1);
}

// More than 5 % of the core's health, dealt after the slam has begun, pushes it back. Of 100 hit
// points, 5.01 is enough and 4.9 is not.
TEST(BossSlam, APushedBackSlamStunsAndALandedSlamCostsFourShield) {
    struct Case { float dealt; bool pushed; };
    for (const Case c : {Case{5.01f, true}, Case{4.9f, false}}) {
        LevelData L = BossLevel({Mod::Slam});
        AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
        auto b = Arrived(std::move(L));
        // A timer this short runs out within the 0.05 s update, so the slam starts at once.
        b->boss.tSlam = 0.001f;
        BattleRules::BossUpdate(*b, 0.05f);
        ASSERT_EQ(b->boss.slamState, 1);
        EXPECT_TRUE(b->boss.slamming);
        ASSERT_NE(Last(*b, FxType::Warn), nullptr);
        EXPECT_FLOAT_EQ(Last(*b, FxType::Warn)->a, 1);

        BattleRules::Damage(*b, 17, 33, c.dealt);
        const float shield = b->carry.shield;
        const float scroll = b->scroll;
        b->fx.clear();
        EXPECT_TRUE(BattleRules::BossVertical(*b, 0.05f));
        if (c.pushed) {
            EXPECT_EQ(b->boss.slamState, 2);
            EXPECT_FLOAT_EQ(b->boss.stun, 1.5f);
            EXPECT_EQ(CountFx(*b, FxType::Interrupt), 1);
            EXPECT_FLOAT_EQ(b->scroll, scroll);
            EXPECT_FLOAT_EQ(b->carry.shield, shield);
        } else {
            EXPECT_EQ(b->boss.slamState, 1);
            // The band comes down at 9 units per second, so one 0.05 s step adds 0.45 to the
            // scroll.
            EXPECT_FLOAT_EQ(b->scroll, scroll + 9 * 0.05f);
            int steps = 0;
            while (b->boss.slamState == 1 && steps++ < 500) BattleRules::BossVertical(*b, 0.05f);
            ASSERT_EQ(b->boss.slamState, 2);
            EXPECT_FLOAT_EQ(b->carry.shield, shield - 4);
            ASSERT_EQ(CountFx(*b, FxType::Shock), 1);
            EXPECT_FLOAT_EQ(Last(*b, FxType::Shock)->a, 22);
            EXPECT_EQ(Last(*b, FxType::Hurt)->tint, Battle::HurtOther);
            // The band's bottom was at or below 10.1 at the start of the landing step.
            EXPECT_LE(b->GridY0() + BandRow, 10.1f);
            // The band lands at 10.1 or lower. The limit of two steps, 0.9, keeps the check from
            // accepting a band that sank much further.
            EXPECT_GT(b->GridY0() + BandRow, 10.1f - 2 * 9 * 0.05f);
        }
        // Returning: back up to the hover height, then the next slam waits 13.
        int steps = 0;
        while (b->boss.slamming && steps++ < 1000) BattleRules::BossVertical(*b, 0.05f);
        EXPECT_FALSE(b->boss.slamming);
        EXPECT_EQ(b->boss.slamState, 0);
        EXPECT_GE(b->GridY0() + BandRow, b->boss.hoverY);
        EXPECT_FLOAT_EQ(b->boss.tSlam, 13);
    }
}

// The slam is set up by hand and run through the full Update, so neither the normal scroll nor the
// slam may move the band while the freeze lasts.
TEST(BossSlam, FreezePausesTheDescent) {
    LevelData L = BossLevel({Mod::Slam});
    AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
    auto b = Arrived(std::move(L));
    b->boss.slamState = 1;
    b->boss.slamming = true;
    b->freeze = 3;
    const float scroll = b->scroll;
    b->Update(0.05f);
    EXPECT_FLOAT_EQ(b->scroll, scroll);
    EXPECT_EQ(b->boss.slamState, 1);
}

TEST(BossUpdate, StunAndFreezePauseMovementAndAttacks) {
    LevelData L = BossLevel({Mod::Patrol | Mod::Spikes});
    AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
    auto b = Arrived(std::move(L));
    b->boss.stun = 0.5f;
    const float tSpike = b->boss.tSpike;
    BattleRules::BossUpdate(*b, 0.1f);
    EXPECT_FLOAT_EQ(b->boss.bossX, 0);
    EXPECT_FLOAT_EQ(b->boss.tSpike, tSpike);
    // The stun runs down by itself while it holds back movement and attack timers.
    EXPECT_FLOAT_EQ(b->boss.stun, 0.4f);

    b->boss.stun = 0;
    b->freeze = 1;
    BattleRules::BossUpdate(*b, 0.1f);
    EXPECT_FLOAT_EQ(b->boss.bossX, 0);
    EXPECT_FLOAT_EQ(b->boss.tSpike, tSpike);

    // With stun and freeze both gone the same call moves the boss and runs the timer, which shows
    // that they were what stopped it.
    b->freeze = 0;
    BattleRules::BossUpdate(*b, 0.1f);
    EXPECT_NE(b->boss.bossX, 0);
    EXPECT_LT(b->boss.tSpike, tSpike);
}

// The spike timer stands at 2.5 after the arrival and loses Threat * mul * dt per update. At a
// share of 0.6 mul is 1 + 0.45 * 0.4 = 1.18. With Enrage, 24.95 s plus this step makes 25 s and
// gives 1.5, and after 100 s it is 2.2.
TEST(BossUpdate, AttackRateGrowsWithDamageAndEnrage) {
    struct Case { Mod mods; float share; float bossTime; float mul; };
    const Case cases[] = {{Mod::Spikes, 1, 0, 1},
                          {Mod::Spikes, 0.6f, 0, 1 + 0.45f * 0.4f},
                          {Mod::Spikes | Mod::Enrage, 1, 24.95f, 1.5f},
                          {Mod::Spikes | Mod::Enrage, 1, 100, 2.2f}};
    for (const Case& c : cases) {
        LevelData L = BossLevel({c.mods});
        AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
        auto b = Arrived(std::move(L));
        b->boss.core->hp = c.share * 100;
        b->boss.bossTime = c.bossTime;
        BattleRules::BossUpdate(*b, 0.05f);
        EXPECT_NEAR(b->boss.tSpike, 2.5f - b->Threat() * c.mul * 0.05f, 1e-5) << c.share << " " << c.bossTime;
    }
}

TEST(BossUpdate, SpikeVolleysDoubleOnceTheBossIsHalfDown) {
    for (const float share : {0.6f, 0.4f}) {
        LevelData L = BossLevel({Mod::Spikes});
        AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
        auto b = Arrived(std::move(L));
        b->boss.core->hp = share * 100;
        b->boss.tSpike = 0.001f;
        BattleRules::BossUpdate(*b, 0.05f);
        // A share of 0.6 gives one volley and 0.4 gives two; the timer returns to 2 either way.
        EXPECT_EQ(b->boss.volley, share < 0.5f ? 2 : 1);
        EXPECT_FLOAT_EQ(b->boss.tSpike, 2);
    }
}

// Plays 2400 steps, 40 seconds, twice. The aim depends only on the battle's own time, so both runs
// get the same input and must end with the same hash.
TEST(BossUpdate, ABossLevelPlaysToTheEndDeterministically) {
    auto run = [] {
        auto b = std::make_unique<Battle>(LevelGen::Generate(5), Loadout{});
        b->carry.shield = 1e9f;
        NearArrival(*b, 0.5f);
        for (int i = 0; i < 60 * 40; i++) {
            b->aim = 0.6f * Sin(0.7f * b->time);
            b->Update(1 / 60.0f);
            b->fx.clear();
        }
        return b;
    };
    auto a = run();
    auto c = run();
    EXPECT_TRUE(a->boss.bossHover);
    EXPECT_EQ(a->remaining, Occupied(*a));
    EXPECT_EQ(a->StateHash(), c->StateHash());
}

}  // namespace
}  // namespace lumo
