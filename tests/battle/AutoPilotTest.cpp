#include <gtest/gtest.h>

#include <cmath>

#include "battle/AutoPilot.h"
#include "battle/Balance.h"
#include "battle/BossFixture.h"
#include "shared/MathUtil.h"

namespace lumo {
namespace {

using testing::AddSlab;
using testing::Arrived;
using testing::BossLevel;
using testing::Destroy;
using testing::EmptyLevel;
using testing::MakeBattle;
using testing::PutData;

Spike Shard(int kind, float x, float y, float delay = 0, Vec2 v = {}) {
    Spike s;
    s.kind = kind;
    s.x = x;
    s.y = y;
    s.vx = v.x;
    s.vy = v.y;
    s.delay = delay;
    s.hp = 1;
    return s;
}

void ExpectPoint(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4) << "y " << got.y;
    EXPECT_NEAR(got.y, want.y, 1e-4) << "x " << got.x;
}

TEST(AutoPilotAngle, StraightUpIsZeroAndTheAngleIsLimited) {
    auto b = MakeBattle(EmptyLevel());
    struct Case { Vec2 target; float angle; };
    const Case cases[] = {
        {{18, 50}, 0},
        {{18, 3}, 0},                     // below the gun: still straight up
        {{20, 7}, Atan2(2, 6)},           // at the gun's height the height counts as 6
        {{24, 13}, Atan2(6, 6)},
        {{40, 7}, 1.25f},                 // atan2(22, 6) = 1.30, limited
        {{-10, 7}, -1.25f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(AutoPilot::AngleTo(*b, c.target), c.angle) << c.target.x << "," << c.target.y;
    }
}

TEST(AutoPilotShards, ChargeOrbAboveTheLineIsAlwaysChosen) {
    auto b = MakeBattle(EmptyLevel());
    b->pools.spikes.push_back(Shard(0, 18, 12));        // much nearer the gun
    b->pools.spikes.push_back(Shard(4, 30, 50, 2.5f));  // the charge orb, winding up
    ExpectPoint(AutoPilot::Pick(*b, 0), {30, 50});
}

TEST(AutoPilotShards, ShardsBelowTheLineAreIgnored) {
    auto b = MakeBattle(EmptyLevel());
    b->pools.spikes.push_back(Shard(4, 18, 8.4f));
    b->pools.spikes.push_back(Shard(0, 18, 8.49f));
    // Nothing else in view: the sweep at the top of the view.
    ExpectPoint(AutoPilot::Pick(*b, 0), {18, b->ViewTop});
    b->pools.spikes.push_back(Shard(0, 20, 8.5f));
    ExpectPoint(AutoPilot::Pick(*b, 0), {20, 8.5f});
}

TEST(AutoPilotShards, MovingShardsAreLedWaitingOnesPenalised) {
    auto b = MakeBattle(EmptyLevel());
    b->pools.spikes.push_back(Shard(0, 18, 17, 0.5f));              // distance 10 + 12 for waiting
    b->pools.spikes.push_back(Shard(0, 18 + 9, 19, 0, {10, -20}));  // distance 15
    ExpectPoint(AutoPilot::Pick(*b, 0), {27 + 1.2f, 19 - 2.4f});

    b->pools.spikes.pop_back();  // the waiting one alone: its own position, no lead
    b->pools.spikes[0].vx = 50;
    ExpectPoint(AutoPilot::Pick(*b, 0), {18, 17});
}

TEST(AutoPilotShards, AFarShardComesAfterTheWallInFront) {
    LevelData L = EmptyLevel();
    PutData(L, 17, 2, 5);  // centre at y 12.5: 9.9 above the base
    auto b = MakeBattle(std::move(L), 10);
    b->pools.spikes.push_back(Shard(0, 18, 60));  // distance 53
    const float t = 0.3f;
    ExpectPoint(AutoPilot::Pick(*b, t), {18 + 1.6f * Sin(7 * t), 12.5f});
    // A wall 14 or more above the base no longer outranks a shard, however far.
    b->L.kind[LevelData::Index(17, 2)] = CellKind::Empty;
    b->L.kind[LevelData::Index(17, 7)] = CellKind::Data;  // 14.9 above the base
    ExpectPoint(AutoPilot::Pick(*b, t), {18, 60});
    b->L.kind[LevelData::Index(17, 7)] = CellKind::Empty;
    ExpectPoint(AutoPilot::Pick(*b, t), {18, 60});
}

TEST(AutoPilotWall, GeneratorsInTheWallComeBeforeTheWall) {
    LevelData L = EmptyLevel();
    PutData(L, 17, 2, 5);
    AddSlab(L, 4, 10, 3, 2, CellKind::Generator, 9);  // bottom at y 20
    auto b = MakeBattle(std::move(L), 10);
    ExpectPoint(AutoPilot::Pick(*b, 0), {5.5f, 21});
    b->L.slabs[1].alive = false;
    ExpectPoint(AutoPilot::Pick(*b, 0), {18, 12.5f});
}

TEST(AutoPilotWall, NearTheTopAWallGeneratorNeedsRoomAGateDoesNot) {
    // Row 0 at y 10: a slab at row 67 has its bottom at y 77 (ViewTop - 1), at row 68 at y 78.
    // A wall generator must lie below ViewTop - 1; a gate may sit right on it.
    struct Case { CellKind kind; int row; Vec2 want; };
    const Case cases[] = {
        {CellKind::Generator, 66, {5.5f, 77}},    // its centre
        {CellKind::Generator, 67, {6.5f, 77.5f}},  // too high: the sweep finds its cell
        {CellKind::Gate, 67, {2, 78}},
        {CellKind::Gate, 68, {3.5f, 78.5f}},      // too high: the sweep again
    };
    for (const Case& c : cases) {
        LevelData L = EmptyLevel(80);
        if (c.kind == CellKind::Gate) AddSlab(L, 0, c.row, 4, 2, CellKind::Gate, 10, GateType::Laser);
        else AddSlab(L, 4, c.row, 3, 2, CellKind::Generator, 9);
        auto b = MakeBattle(std::move(L), 10);
        ExpectPoint(AutoPilot::Pick(*b, 0), c.want);
    }
}

TEST(AutoPilotGates, LowestGateThenTheWeakerPower) {
    LevelData L = EmptyLevel();
    AddSlab(L, 0, 8, 17, 5, CellKind::Gate, 10, GateType::Multi);
    AddSlab(L, 19, 8, 17, 5, CellKind::Gate, 10, GateType::Laser);
    AddSlab(L, 0, 20, 17, 5, CellKind::Gate, 10, GateType::Rapid);
    auto b = MakeBattle(std::move(L), 10);
    b->carry.power[static_cast<int>(GateType::Multi)] = 2;
    const float t = 0.2f;
    // Gate cells are not a wall: the pair at row 8 is chosen, Laser (level 0) over Multi (2).
    ExpectPoint(AutoPilot::Pick(*b, t), {27.5f + 3 * Sin(4 * t), 20.5f});
    b->carry.power[static_cast<int>(GateType::Laser)] = 3;
    ExpectPoint(AutoPilot::Pick(*b, t), {8.5f + 3 * Sin(4 * t), 20.5f});
}

TEST(AutoPilotSweep, EmptyViewSweepsAlongTheTop) {
    auto b = MakeBattle(EmptyLevel());
    for (const float t : {0.0f, 0.4f, 1.1f, 2.5f}) {
        ExpectPoint(AutoPilot::Pick(*b, t), {18 + 16 * Sin(1.7f * t), b->ViewTop});
    }
    EXPECT_NE(AutoPilot::Pick(*b, 0).x, AutoPilot::Pick(*b, 0.4f).x);
}

TEST(AutoPilotSweep, SweepTakesTheNearestCellOfTheLowestRow) {
    LevelData L = EmptyLevel();
    PutData(L, 30, 20, 5);
    PutData(L, 10, 20, 5);
    PutData(L, 12, 26, 5);
    auto b = MakeBattle(std::move(L), 10);
    // t = 0: x = 18; row 20 is the lowest row with cells; column 10 is nearer than 30.
    ExpectPoint(AutoPilot::Pick(*b, 0), {10.5f, 30.5f});
    // At equal distance the column to the left is tested first.
    b->L.kind[LevelData::Index(21, 20)] = CellKind::Data;
    b->L.kind[LevelData::Index(15, 20)] = CellKind::Data;
    ExpectPoint(AutoPilot::Pick(*b, 0), {15.5f, 30.5f});
    b->L.kind[LevelData::Index(21, 20)] = CellKind::Empty;
    b->L.kind[LevelData::Index(15, 20)] = CellKind::Empty;
    // Near the right edge the columns are clamped: 35 is tested before 29.
    b->L.kind[LevelData::Index(35, 20)] = CellKind::Data;
    const float t = 0.9f;  // x = 18 + 16 sin(1.53) = 33.99
    ASSERT_EQ(static_cast<int>(18 + 16 * Sin(1.7f * t)), 33);
    ExpectPoint(AutoPilot::Pick(*b, t), {35.5f, 30.5f});
}

TEST(AutoPilotWall, TheWallsHeightDecidesBetweenWallGatesAndSweep) {
    // One cell in front of the gun at row r, its centre 7.9 + r above the turret's base; a
    // wanted gate pair higher up at row 40 (centre (8.5, 51)).
    struct Case { int row; bool gate; Vec2 want; };
    const Case cases[] = {
        {6, true, {18, 16.5f}},    // 13.9: the wall, even with a gate in view
        {7, false, {18, 17.5f}},   // 14.9: the wall, nothing better
        {16, true, {18, 26.5f}},   // 23.9: still too close for gates
        {17, true, {8.5f, 51}},    // 24.9: the gate
        {30, false, {18, 40.5f}},  // 37.9: no sweep yet
        {33, false, {18.5f, 43.5f}},  // 40.9: the sweep reaches the wall cell itself
    };
    for (const Case& c : cases) {
        LevelData L = EmptyLevel(60);
        PutData(L, 18, c.row, 5);
        if (c.gate) AddSlab(L, 0, 40, 17, 2, CellKind::Gate, 10, GateType::Plasma);
        auto b = MakeBattle(std::move(L), 10);
        ExpectPoint(AutoPilot::Pick(*b, 0), c.want);
    }
}

TEST(AutoPilotBoss, GuardsFirstThenTheOpenCoreThenAUsefulGate) {
    LevelData L = BossLevel({Mod::Guard});
    AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
    AddSlab(L, 14, 35, 2, 1, CellKind::Generator, 9);
    AddSlab(L, 0, 10, 13, 4, CellKind::Gate, 10, GateType::Wingman);  // bottom at y 19
    auto b = Arrived(std::move(L));
    const float t = 0.5f;
    const float sway = 0.8f * Sin(3 * t);
    b->carry.power[static_cast<int>(GateType::Wingman)] = 5;  // a gate not worth shooting
    ExpectPoint(AutoPilot::Pick(*b, t), {15 + sway, b->GridY0() + 35.5f});

    Destroy(*b, *b->boss.guards[0]);
    ExpectPoint(AutoPilot::Pick(*b, t), {18 + sway, b->GridY0() + 34});

    b->carry.power[static_cast<int>(GateType::Wingman)] = 4;
    ExpectPoint(AutoPilot::Pick(*b, t), {6.5f + sway, b->GridY0() + 12});
}

TEST(AutoPilotBoss, NothingToShootOnTheBossFallsBackToAFarShard) {
    LevelData L = BossLevel({Mod::Twin});
    AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
    auto b = Arrived(std::move(L));
    b->boss.bossHover = false;  // not arrived: the boss is no candidate, the hull is the wall
    const Vec2 sweep = AutoPilot::Pick(*b, 0);
    EXPECT_NEAR(sweep.y, b->GridY0() + testing::BandRow + 0.5f, 1e-4);
    b->boss.bossHover = true;
    b->pools.spikes.push_back(Shard(0, 30, 70));
    ExpectPoint(AutoPilot::Pick(*b, 0), {18, b->GridY0() + 34});  // the open core beats the far shard
    b->bossDying = true;
    ExpectPoint(AutoPilot::Pick(*b, 0), {30, 70});
}

}  // namespace
}  // namespace lumo
