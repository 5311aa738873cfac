/*
 * Runs single weapon rules against a small battle built from a hand-filled level, with no game
 * loop around them. A test sets the gate power, forces or runs down a timer in b->cd, calls one
 * BattleRules step, and then reads the pools, the effects and the cell hit points. Because these
 * all hang on one Battle, the order matters: power and timers must be set before the step that
 * reads them. MakeBattle takes the level by move, so later changes and checks go through b->L and
 * not the local L.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

#include "battle/Balance.h"
#include "battle/BattleFixture.h"
#include "battle/BattleRules.h"

namespace lumo {
namespace {

using testing::CountFx;
using testing::EmptyLevel;
using testing::MakeBattle;
using testing::PutData;

// Returns a reference, so a test sets a level by assigning to the call. The enum value itself is
// the index into carry.power.
int& Power(Battle& b, GateType g) { return b.carry.power[static_cast<int>(g)]; }

float Hp(const Battle& b, int c, int r) { return b.L.hp[LevelData::Index(c, r)]; }

// The large default hp keeps a shard alive through a hit, so damage can be read as the difference
// from 1000. A delay above zero makes the shard a waiting one, which the wingmen must pass over.
Spike MakeSpike(float x, float y, int kind = 0, float delay = 0, float hp = 1000, float r = 1) {
    Spike s;
    s.x = x;
    s.y = y;
    s.kind = kind;
    s.delay = delay;
    s.hp = hp;
    s.r = r;
    return s;
}

// ---------------------------------------------------------------- lightning

TEST(Lightning, WaitsForATargetOnTheAimLineAndRetriesEveryFifteenHundredths) {
    LevelData L = EmptyLevel();
    auto b = MakeBattle(std::move(L), 10);
    Power(*b, GateType::Lightning) = 1;
    BattleRules::Lightning(*b, 0.5f);  // the first cool-down runs out with nothing on the line
    EXPECT_TRUE(b->pools.bolts.empty());
    EXPECT_FLOAT_EQ(b->cd.boltCd, 0.15f);

    // Column 18 covers x 18 to 19, so this cell stands on the straight-up aim line from x 18. Of
    // the 0.15 s retry, the next step uses 0.1 and leaves 0.05, so nothing fires even with a
    // target; the following 0.06 runs it out.
    PutData(b->L, 18, 20, 100);
    BattleRules::Lightning(*b, 0.1f);
    EXPECT_TRUE(b->pools.bolts.empty());
    BattleRules::Lightning(*b, 0.06f);
    ASSERT_EQ(b->pools.bolts.size(), 1u);
    // A strike sets the full cool-down, not the short retry. The value is 0.9 here at level 1 and
    // 0.7 at level 3 before overdrive, a tenth less per level.
    EXPECT_FLOAT_EQ(b->cd.boltCd, 0.9f);
    EXPECT_FLOAT_EQ(b->pools.bolts[0].ttl, 0.2f);
}

TEST(Lightning, StrikesTheThreeByThreeBlockAndStopsWithoutAFarEnoughCell) {
    // Every neighbour is adjacent to the struck cell, so the chain has nowhere to jump.
    LevelData L = EmptyLevel();
    // Fills columns 17 to 19 of rows 0 to 2 but leaves out (18, 0). The aim line therefore passes
    // the bottom row and strikes (18, 1), the middle of the block, which has all its other
    // neighbours around it.
    for (int r = 0; r <= 2; r++) {
        for (int c = 17; c <= 19; c++) {
            if (!(c == 18 && r == 0)) PutData(L, c, r, 100);
        }
    }
    auto b = MakeBattle(std::move(L), 10);
    Power(*b, GateType::Lightning) = 1;
    b->cd.boltCd = 0;
    BattleRules::Lightning(*b, 0.01f);
    ASSERT_EQ(b->pools.bolts.size(), 1u);
    const Bolt& bolt = b->pools.bolts[0];
    ASSERT_EQ(bolt.pts.size(), 2u);
    // The first point is the muzzle in world coordinates, while the points after it are cell
    // centres in grid coordinates. Code that draws or checks a bolt must not treat the two alike.
    EXPECT_FLOAT_EQ(bolt.pts[0].x, 18);
    EXPECT_FLOAT_EQ(bolt.pts[0].y, 7 + b->MuzzleDist());
    EXPECT_EQ(bolt.pts[1], (Vec2{18.5f, 1.5f}));  // grid coordinates
    EXPECT_EQ(CountFx(*b, FxType::Zap), 1);
    // The struck cell takes the full 3.5 and each neighbour half of it, 1.75. The gap at (18, 0)
    // is left out of the list because it never held data.
    EXPECT_FLOAT_EQ(Hp(*b, 18, 1), 100 - 3.5f);
    for (const auto& [c, r] : {std::pair{17, 0}, {19, 0}, {17, 1}, {19, 1}, {17, 2}, {18, 2}, {19, 2}}) {
        EXPECT_FLOAT_EQ(Hp(*b, c, r), 100 - 1.75f) << c << "," << r;
    }
}

// Repeats one strike over 40 random sequences, since a single chain could keep the jump rules by
// luck. The level number feeds the battle's random generator, so each seed gives its own chain.
TEST(Lightning, ChainNeverRevisitsACellAndNeverJumpsToANeighbour) {
    int fullChains = 0;
    for (int seed = 1; seed <= 40; seed++) {
        LevelData L = EmptyLevel();
        L.level = seed;
        for (int r = 0; r < 14; r++) {
            // With a million hit points no cell falls during the strike, so the chain always has a
            // dense wall to choose from.
            for (int c = 0; c < 36; c++) PutData(L, c, r, 1e6f);
        }
        auto b = MakeBattle(std::move(L), 10);
        Power(*b, GateType::Lightning) = 5;
        b->cd.boltCd = 0;
        BattleRules::Lightning(*b, 0.01f);
        ASSERT_EQ(b->pools.bolts.size(), 1u);
        const auto& pts = b->pools.bolts[0].pts;
        // Point 0 is the muzzle, so the number of struck cells is one less than the number of
        // points.
        const size_t cells = pts.size() - 1;
        ASSERT_LE(cells, 14u);  // 2 x 5 + 3 jumps after the first cell
        EXPECT_EQ(CountFx(*b, FxType::Zap), static_cast<int>(cells));
        fullChains += cells == 14;
        std::set<std::pair<int, int>> seen;
        for (size_t k = 1; k < pts.size(); k++) {
            // Points lie at cell centres such as 18.5, so cutting off the fraction gives back the
            // column and row.
            const int c = static_cast<int>(pts[k].x), r = static_cast<int>(pts[k].y);
            EXPECT_TRUE(seen.insert({c, r}).second) << "seed " << seed << " revisits " << c << "," << r;
            if (k > 1) {
                const int dc = c - static_cast<int>(pts[k - 1].x), dr = r - static_cast<int>(pts[k - 1].y);
                // Distance is counted in columns plus rows. A diagonal neighbour scores 1 + 1 = 2
                // and is refused, while three columns along the same row score 3 and are allowed.
                EXPECT_GT(std::abs(dc) + std::abs(dr), 2) << "seed " << seed << " hop " << k;
                EXPECT_LE(std::abs(dc), 8);
                EXPECT_GE(dr, -6);
                EXPECT_LE(dr, 8);
            }
        }
    }
    EXPECT_GT(fullChains, 20);  // a dense wall lets most chains run their full length
}

TEST(Lightning, OverdriveHalvesTheCoolDown) {
    LevelData L = EmptyLevel();
    PutData(L, 18, 20, 1e6f);
    auto b = MakeBattle(std::move(L), 10);
    Power(*b, GateType::Lightning) = 3;
    b->cd.boltCd = 0;
    b->overdrive = 3;
    BattleRules::Lightning(*b, 0.01f);
    // Level 3 gives 0.7 s, and overdrive cuts that to 0.35 s.
    EXPECT_FLOAT_EQ(b->cd.boltCd, 0.7f * 0.5f);
}

TEST(Lightning, RetiredBoltLendsItsPointsToTheNext) {
    LevelData L = EmptyLevel();
    PutData(L, 18, 20, 1e6f);
    auto b = MakeBattle(std::move(L), 10);
    Power(*b, GateType::Lightning) = 5;
    b->cd.boltCd = 0;
    BattleRules::Lightning(*b, 0.01f);
    ASSERT_EQ(b->pools.bolts.size(), 1u);
    // Only the address is kept, for comparison. RetireBolt takes the bolt out of the pool, so
    // nothing may be read through this pointer afterwards.
    const Vec2* storage = b->pools.bolts[0].pts.data();
    BattleRules::RetireBolt(*b, 0);
    EXPECT_TRUE(b->pools.bolts.empty());
    b->cd.boltCd = 0;
    BattleRules::Lightning(*b, 0.01f);
    ASSERT_EQ(b->pools.bolts.size(), 1u);
    // Both bolts hit the same lone cell and need the same number of points, so the lent buffer has
    // no reason to grow and move to another address.
    EXPECT_EQ(b->pools.bolts[0].pts.data(), storage);
    BattleRules::RetireBolt(*b, 5);  // out of range: ignored
    EXPECT_EQ(b->pools.bolts.size(), 1u);
}

// ---------------------------------------------------------------- laser

TEST(Laser, BeamCountAndAnglesFollowTheLevel) {
    struct Case { int level; int beams; };
    // A beam is added at every odd level: 1, 1, 2, 2, 3 for levels 1 to 5.
    for (const Case c : {Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{4, 2}, Case{5, 3}}) {
        auto b = MakeBattle(EmptyLevel(), 10);
        Power(*b, GateType::Laser) = c.level;
        b->aim = 0.2f;
        EXPECT_EQ(b->LaserBeams(), 0) << "not burning";
        b->cd.laserTime = 0.5f;
        EXPECT_EQ(b->LaserBeams(), c.beams);
        // The fan is centred on the aim. With aim 0.2, three beams lie at 0.04, 0.2 and 0.36, and
        // two lie at 0.12 and 0.28, with none on the aim itself.
        const float first = 0.2f - 0.16f * (c.beams - 1) / 2.0f;
        for (int i = 0; i < c.beams; i++) EXPECT_NEAR(b->LaserAngle(i), first + 0.16f * i, 1e-6) << c.level;
    }
}

// Three shards far out on the three possible beam lines, and one between them.
TEST(Laser, ATickHitsTheShardsOnEachBeamLine) {
    struct Case { int level; bool hit[4]; };
    const Case cases[] = {{1, {false, true, false, false}}, {5, {true, true, true, false}}};
    for (const Case& c : cases) {
        auto b = MakeBattle(EmptyLevel(), 10);
        Power(*b, GateType::Laser) = c.level;
        // The first three angles are the beams of level 5 with the aim straight up; the fourth
        // lies one spacing outside the fan. At distance 30 a spacing of 0.16 is about 4.8 units,
        // so a shard of radius 0.3 cannot be caught by a neighbouring beam.
        const float angles[4] = {-0.16f, 0, 0.16f, 0.32f};
        for (float a : angles) {
            const Vec2 at = b->Gun() + Vec2{std::sin(a), std::cos(a)} * 30;
            b->pools.spikes.push_back(MakeSpike(at.x, at.y, 0, 0, 1000, 0.3f));
        }
        b->cd.laserTime = 1;
        // A tick timer at zero makes the very first step deal damage. The step of 0.01 s is too
        // short for a second tick.
        b->cd.laserTickCd = 0;
        BattleRules::Laser(*b, 0.01f);
        // Shards take twice the damage of a wall cell: 2.9 per tick at level 1 and 6.5 at level 5.
        const float tick = 2 * (1 + 0.45f * c.level);
        for (int k = 0; k < 4; k++) {
            EXPECT_FLOAT_EQ(b->pools.spikes[k].hp, c.hit[k] ? 1000 - tick : 1000)
                << "level " << c.level << " shard " << k;
        }
    }
}

// The whole of row 20 is filled, so a ray in a wrong column would show up as lost hit points
// there. Level 2 still has one main beam, so the extra damage can only come from the side rays.
TEST(Laser, SideRaysJoinFromLevelTwo) {
    for (int level : {1, 2}) {
        LevelData L = EmptyLevel();
        for (int c = 0; c < 36; c++) PutData(L, c, 20, 100);
        auto b = MakeBattle(std::move(L), 10);
        Power(*b, GateType::Laser) = level;
        b->cd.laserTime = 1;
        BattleRules::Laser(*b, 0.01f);
        const float dmg = 1 + 0.45f * level;
        for (int c = 0; c < 36; c++) {
            float want = 100;
            if (level == 1 && c == 18) want = 100 - dmg;
            // Straight up the side rays run at x 17.3 and 18.7, each with its own last cell.
            if (level == 2 && c == 17) want = 100 - 0.6f * dmg;
            // The main beam and the right side ray both end in column 18. At level 2 a tick is
            // 1.9, so the cell loses 1.9 + 1.14 and ends at 96.96, while column 17 loses only
            // 1.14.
            if (level == 2 && c == 18) want = 100 - dmg - 0.6f * dmg;
            EXPECT_NEAR(Hp(*b, c, 20), want, 1e-4) << "level " << level << " column " << c;
        }
    }
}

TEST(Laser, LevelOneBurnsForPointEightFiveThenWaitsTwoPointNine) {
    LevelData L = EmptyLevel();
    // The cell has to outlast both burns. If it fell, the laser would find no target and use its
    // short retry instead of the wait measured here.
    PutData(L, 18, 30, 1e9f);
    auto b = MakeBattle(std::move(L), 10);
    Power(*b, GateType::Laser) = 1;
    b->cd.laserCd = 0.005f;
    const float dt = 0.001f;
    double t = 0, burnStart = -1, burnEnd = -1, nextStart = -1;
    int ticks = 0;
    for (int step = 0; step < 5000 && nextStart < 0; step++) {
        const bool wasBurning = b->cd.laserTime > 0;
        const float before = b->cd.laserTickCd;
        BattleRules::Laser(*b, dt);
        t += dt;
        // The tick timer counts down between ticks, so a rise within a burn means that a tick has
        // just fired and reset it.
        if (wasBurning && b->cd.laserTickCd > before) ticks++;
        const bool burning = b->cd.laserTime > 0;
        // The conditional picks the variable to assign: the first start fills burnStart and the
        // second fills nextStart, which ends the loop. The limit of 5000 steps is 5 s, more than
        // the 3.76 s or so needed.
        if (!wasBurning && burning) (burnStart < 0 ? burnStart : nextStart) = t;
        if (wasBurning && !burning) burnEnd = t;
    }
    ASSERT_GT(nextStart, 0);
    EXPECT_NEAR(burnEnd - burnStart, 0.85f, 0.003f);
    EXPECT_NEAR(nextStart - burnEnd, 2.9f, 0.003f);
    // 0.85 / 0.05 gives 17 intervals, and the tick at the start of the burn makes 18. The
    // tolerance of one absorbs rounding at the last interval.
    EXPECT_NEAR(ticks, 18, 1);  // one tick every 0.05 s of burning
}

TEST(Laser, NoTargetRetriesAfterPointTwo) {
    auto b = MakeBattle(EmptyLevel(), 10);
    Power(*b, GateType::Laser) = 3;
    BattleRules::Laser(*b, 1.2f);
    EXPECT_FLOAT_EQ(b->cd.laserCd, 0.2f);
    EXPECT_LE(b->cd.laserTime, 0);
}

// ---------------------------------------------------------------- missiles

TEST(Missiles, SalvoWithoutATargetLaunchesNothingAndStopsSearching) {
    LevelData L = EmptyLevel();
    PutData(L, 5, 0, 10);  // row 0 spans y 7.5 to 8.5, below the search rows
    auto b = MakeBattle(std::move(L), 7.5f);
    Power(*b, GateType::Missile) = 5;
    BattleRules::Missiles(*b, 0.6f);
    EXPECT_TRUE(b->pools.missiles.empty());
    EXPECT_EQ(CountFx(*b, FxType::MissileLaunch), 0);
    // The cool-down starts again although nothing was launched: 1.5 - 0.75 = 0.75 s. An empty
    // salvo thus costs as much as a full one.
    EXPECT_FLOAT_EQ(b->cd.missileCd, 1.5f - 0.15f * 5);

    // One missile's 14 column draws and nothing more: the later missiles never search.
    Random ref(b->L.level * 31 + 7);
    // Replays the expected draws on a second generator with the same seed: one of two, then 14 of
    // 36 columns. Both must then give the same next number, so a further search by a later missile
    // would put them out of step.
    ref.Next(2);
    for (int k = 0; k < 14; k++) ref.Next(36);
    EXPECT_EQ(b->rng.Next(), ref.Next());
}

TEST(Missiles, SalvoAimsTwoRowsIntoTheWallAndAlternatesSides) {
    LevelData L = EmptyLevel();
    for (int c = 0; c < 36; c++) {
        for (int r = 5; r < 40; r++) PutData(L, c, r, 10);
    }
    auto b = MakeBattle(std::move(L), 10);
    Power(*b, GateType::Missile) = 4;
    BattleRules::Missiles(*b, 0.6f);
    ASSERT_EQ(b->pools.missiles.size(), 3u);
    EXPECT_EQ(CountFx(*b, FxType::MissileLaunch), 3);
    for (size_t i = 0; i < b->pools.missiles.size(); i++) {
        const Missile& m = b->pools.missiles[i];
        // The lowest filled row is 5, and two rows further in is 7.
        EXPECT_EQ(m.tr, 7);
        EXPECT_EQ(m.vx < 0, i % 2 == 0);
        // The launch offset follows the sideways speed, so a missile starts on the side it flies
        // to. A speed of -16 would start it at 18 - 1.2 = 16.8.
        EXPECT_NEAR(m.x, 18 + 1.2f * m.vx / 16, 1e-5);
        EXPECT_GE(std::fabs(m.vx), 16 * 0.6f);
        EXPECT_LE(std::fabs(m.vx), 16 * 1.2f);
        EXPECT_FLOAT_EQ(m.vy, 9);
    }
}

TEST(Missiles, AMissThatFindsNothingStillExplodesAfterTwoAndAHalfSeconds) {
    auto b = MakeBattle(EmptyLevel(), 10);
    Power(*b, GateType::Missile) = 2;
    Missile m;
    m.x = 18;
    m.y = 7;
    m.vy = 9;
    m.tc = 18;
    m.tr = 500;  // far beyond anything it could reach
    b->pools.missiles.push_back(m);
    const float dt = 0.01f;
    float t = 0;
    // The loop is bounded at 4 s, so a missile that never explodes fails the test instead of
    // hanging it.
    for (int step = 0; step < 400 && !b->pools.missiles.empty(); step++) {
        BattleRules::StepMissiles(*b, dt);
        t += dt;
    }
    EXPECT_TRUE(b->pools.missiles.empty());
    EXPECT_NEAR(t, 2.5f, 0.015f);
    ASSERT_EQ(CountFx(*b, FxType::Explosion), 1);
    EXPECT_FLOAT_EQ(b->fx.back().a, 2.4f + 0.3f * 2);
}

TEST(Missiles, ExplodeOnTheWallOnlyAfterAQuarterSecond) {
    LevelData L = EmptyLevel();
    PutData(L, 18, 0, 100);
    // Row 0 now spans y 7.1 to 8.1, so the missile at y 7.2 begins inside the cell and only its
    // age can keep it from exploding.
    auto b = MakeBattle(std::move(L), 7.1f);  // the cell sits right in front of the launcher
    Power(*b, GateType::Missile) = 1;
    Missile m;
    m.x = 18.5f;
    m.y = 7.2f;
    m.tc = 18;
    m.tr = 30;
    b->pools.missiles.push_back(m);
    BattleRules::StepMissiles(*b, 0.01f);
    EXPECT_EQ(b->pools.missiles.size(), 1u);  // inside the cell, but too young
    // Ages the missile past 0.25 s, then puts it back in the cell and at rest, because the first
    // step may have moved it. Age is then the difference that matters between the two steps.
    b->pools.missiles[0].life = 0.3f;
    b->pools.missiles[0].x = 18.5f;
    b->pools.missiles[0].y = 7.5f;
    b->pools.missiles[0].vx = b->pools.missiles[0].vy = 0;
    BattleRules::StepMissiles(*b, 0.01f);
    EXPECT_TRUE(b->pools.missiles.empty());
    EXPECT_LT(Hp(*b, 18, 0), 100);
}

// ---------------------------------------------------------------- wingmen

TEST(Wingmen, ShotsAlternateBetweenTheTwoWingmen) {
    struct Case { int level; std::vector<float> xs; };
    // One wingman stands at x 11.8, 6.2 left of the gun at 18, and the second mirrors it at 24.2.
    // At level 1 every shot comes from the first.
    const Case cases[] = {{1, {11.8f, 11.8f, 11.8f, 11.8f}}, {3, {11.8f, 24.2f, 11.8f, 24.2f}}};
    for (const Case& c : cases) {
        auto b = MakeBattle(EmptyLevel(), 10);
        Power(*b, GateType::Wingman) = c.level;
        std::vector<float> xs;
        for (int shot = 0; shot < 4; shot++) {
            // Clearing the timer lets each call fire exactly one shot, so the order of the muzzle
            // effects is the order of the wingmen.
            b->cd.wingCd = 0;
            BattleRules::Wingmen(*b, 0.001f);
            xs.push_back(b->fx.back().x);
            EXPECT_EQ(b->fx.back().type, FxType::Muzzle);
            EXPECT_FLOAT_EQ(b->fx.back().a, -1);
        }
        EXPECT_EQ(xs, c.xs) << "level " << c.level;
        // The interval is shared among the wingmen: 0.13 s at level 1 with one, and 0.11 / 2 =
        // 0.055 s at level 3 with two.
        EXPECT_FLOAT_EQ(b->cd.wingCd, (0.14f - 0.01f * c.level) / b->WingCount());
        ASSERT_EQ(b->pools.bulletCount, 4);
        EXPECT_TRUE(b->pools.bullets[0].frag);
        EXPECT_EQ(b->pools.bullets[0].pierce, 0);
        EXPECT_FLOAT_EQ(b->pools.bullets[0].dmg, 1 + 0.2f * c.level);
    }
}

// Each decoy is nearer than the real shard but breaks one condition for a target, so a dropped
// condition would turn the aim towards that decoy. The height limit lies between 36, which is
// accepted, and 37.5, which is not.
TEST(Wingmen, PickTheNearestShardButNeverAChargeOrbOrAWaitingShard) {
    struct Case { const char* what; Spike decoy; };
    const Case cases[] = {
        {"charge orb", MakeSpike(11.8f, 10, 4)},
        {"waiting shard", MakeSpike(11.8f, 10, 0, 0.5f)},
        {"too high", MakeSpike(11.8f, 37.5f, 0)},
        {"not above the wingman", MakeSpike(12.5f, 6.8f, 0)},
    };
    for (const Case& c : cases) {
        auto b = MakeBattle(EmptyLevel(), 10);
        Power(*b, GateType::Wingman) = 1;
        b->pools.spikes.push_back(c.decoy);
        b->pools.spikes.push_back(MakeSpike(30, 36));  // farther than every decoy
        BattleRules::Wingmen(*b, 0.01f);
        const Vec2 from = b->WingPos(0);
        const Vec2 want = (Vec2{30, 36} - from).Normalized();
        EXPECT_NEAR(b->cd.wingAim[0].x, want.x, 1e-5) << c.what;
        EXPECT_NEAR(b->cd.wingAim[0].y, want.y, 1e-5) << c.what;
    }
}

// Reach is tested first, then the row, so a cell straight above loses to one four columns away in
// a lower row. Column 2 is nine columns from column 11 and drops out before its low row can count.
TEST(Wingmen, WithoutShardsAimAtTheNearestCellInTheLowestRowInReach) {
    LevelData L = EmptyLevel();
    PutData(L, 2, 3, 10);   // beyond seven columns of x 11
    PutData(L, 15, 3, 10);  // in reach, lowest row
    PutData(L, 11, 4, 10);  // nearer in x but a row higher
    auto b = MakeBattle(std::move(L), 10);
    Power(*b, GateType::Wingman) = 1;
    BattleRules::Wingmen(*b, 0.01f);
    const Vec2 want = (b->CellCentre(15, 3) - b->WingPos(0)).Normalized();
    EXPECT_NEAR(b->cd.wingAim[0].x, want.x, 1e-5);
    EXPECT_NEAR(b->cd.wingAim[0].y, want.y, 1e-5);
}

TEST(Wingmen, FullPoolHoldsFire) {
    auto b = MakeBattle(EmptyLevel(), 10);
    Power(*b, GateType::Wingman) = 2;
    // Raising the count alone marks the pool as full. The missing muzzle effect shows that the
    // shot was held back before anything was displayed.
    b->pools.bulletCount = Balance::MaxBullets;
    BattleRules::Wingmen(*b, 0.01f);
    EXPECT_EQ(b->pools.bulletCount, Balance::MaxBullets);
    EXPECT_EQ(CountFx(*b, FxType::Muzzle), 0);
}

// ---------------------------------------------------------------- plasma

TEST(Plasma, OrbBurnsEverythingInItsRadiusWithoutFalloff) {
    LevelData L = EmptyLevel();
    for (int c = 14; c <= 22; c++) PutData(L, c, 5, 100);
    auto b = MakeBattle(std::move(L), 10);
    Power(*b, GateType::Plasma) = 1;
    BattleRules::Plasma(*b, 1.2f);
    ASSERT_EQ(b->pools.orbs.size(), 1u);
    EXPECT_EQ(CountFx(*b, FxType::MissileLaunch), 1);
    Orb& o = b->pools.orbs[0];
    EXPECT_FLOAT_EQ(o.r, 1.8f);
    // Moves the new orb to the centre line of row 5, which is wall y 10 plus 5.5, and stops it
    // there, so the distance to a cell depends on its column only.
    o.x = 18;
    o.y = 15.5f;
    o.vx = o.vy = 0;
    // The shard's centre is about 1.803 away, just beyond the orb's 1.8. It burns only because its
    // own radius of 1 counts towards the reach.
    b->pools.spikes.push_back(MakeSpike(19, 17));
    BattleRules::StepOrbs(*b, 0.01f);
    const float dmg = 1 + 0.4f;
    for (int c = 14; c <= 22; c++) {
        // Columns 16 to 19 have centres at most 1.5 from x 18 and all lose the same 1.4. Columns
        // 15 and 20 are 2.5 away and lose nothing.
        const bool inside = std::fabs(c + 0.5f - 18) <= 1.8f;
        EXPECT_FLOAT_EQ(Hp(*b, c, 5), inside ? 100 - dmg : 100) << c;
    }
    EXPECT_FLOAT_EQ(b->pools.spikes[0].hp, 1000 - 2 * dmg);
    BattleRules::StepOrbs(*b, 0.05f);  // next tick not yet due
    EXPECT_FLOAT_EQ(Hp(*b, 18, 5), 100 - dmg);
}

TEST(Plasma, OrbTurnsBackAtTheWallEvenWithUnevenSteps) {
    auto b = MakeBattle(EmptyLevel(), 10);
    Orb o;
    o.x = 1;
    o.y = 20;
    o.vx = -10;
    o.r = 2;
    // Puts the first burn tick far beyond the 0.25 s simulated here, so only the movement is
    // tested.
    o.tick = 10;
    b->pools.orbs.push_back(o);
    BattleRules::StepOrbs(*b, 0.05f);  // crosses the rim at x 1
    // The long step carries the orb to x 0.5 and turns it, but the next short steps still find it
    // beyond the rim. Flipping the sign whenever it is outside would turn it back to the wall
    // again and again; the speed must stay positive until it is clear.
    for (int k = 0; k < 200; k++) BattleRules::StepOrbs(*b, 0.001f);
    ASSERT_EQ(b->pools.orbs.size(), 1u);
    EXPECT_GT(b->pools.orbs[0].vx, 0);
    // From x 0.5, 200 steps of 0.001 s at speed 10 add 2, which gives 2.5. The orb is not snapped
    // to the rim, or it would be further right.
    EXPECT_NEAR(b->pools.orbs[0].x, 0.5f + 2.0f, 1e-3);
}

TEST(Plasma, OrbExpiresAfterSixSeconds) {
    auto b = MakeBattle(EmptyLevel(), 10);
    Orb o;
    o.x = 18;
    o.y = 20;
    o.r = 2;
    b->pools.orbs.push_back(o);
    for (int k = 0; k < 59; k++) BattleRules::StepOrbs(*b, 0.1f);
    EXPECT_EQ(b->pools.orbs.size(), 1u);
    // The orb has lived 5.9 s by now. A step of 0.11 takes it to 6.01, clear of the rounding error
    // from adding up 0.1 many times.
    BattleRules::StepOrbs(*b, 0.11f);
    EXPECT_TRUE(b->pools.orbs.empty());
}

}  // namespace
}  // namespace lumo
