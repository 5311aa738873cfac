/*
 * Covers what threatens the turret: shards and the patterns that spawn them, their flight, the
 * charge orb, mines, cells that act on their own, and contact with the wall. Patterns create
 * shards through AddShard, which applies the cap, scales hit points and raises the spawn event;
 * StepSpikes then moves them until they hit, split, fire or leave. CellTick drives turrets,
 * regeneration and meteors on timers of their own, and freeze holds these hazards while the
 * weapons go on. Flight tests push prepared shards straight into the pool to control position and
 * speed exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "battle/Balance.h"
#include "battle/BattleFixture.h"
#include "battle/BattleRules.h"
#include "shared/Log.h"

namespace lumo {
namespace {

using testing::AddSlab;
using testing::CountFx;
using testing::EmptyLevel;
using testing::MakeBattle;
using testing::PutData;

constexpr int Band = 30;  // boss band rows 30..33: its bottom sits at world y 40 with the grid at 10

// A level with a boss band but no boss cells, which is enough for the spawn functions: they work
// from the band's rows, its span and the volley list. Four rows from row 30 put the centre at y
// 42.
LevelData PatternLevel(std::vector<int> volleys = {0, 1, 2}, int chapter = 0) {
    LevelData L = EmptyLevel(40);
    L.bossRow = Band;
    L.bossH = 4;
    L.bossSpan = 10;
    L.chapter = chapter;
    L.def.volleys = std::move(volleys);
    return L;
}

// Pushed into the pool directly, such a shard skips the cap, the chapter scaling and the spawn
// event of AddShard. Fields not set here keep the defaults of a new Spike, such as a damage of 3.
Spike Shard(float x, float y, float vx, float vy, int kind = 0) {
    Spike s;
    s.x = x;
    s.y = y;
    s.vx = vx;
    s.vy = vy;
    s.kind = kind;
    s.hp = 100;
    return s;
}

float Speed(const Spike& s) { return std::sqrt(s.vx * s.vx + s.vy * s.vy); }

// Returns copies, so the result stays valid when the battle adds or clears events later.
std::vector<Fx> OfType(const Battle& b, FxType t) {
    std::vector<Fx> out;
    for (const Fx& f : b.fx) {
        if (f.type == t) out.push_back(f);
    }
    return out;
}

// ---------------------------------------------------------------- the cap

TEST(Shards, CapDropsTheFifteenthAndItsSpawnEvent) {
    struct Case { Mutator mut; int cap; };
    // The last case combines two mutators, so DoubleShards has to be recognised as one flag among
    // several and not by comparing the whole value. A refused shard returns nullptr and leaves no
    // spawn event, which callers have to expect.
    for (const Case c : {Case{Mutator::None, 14}, Case{Mutator::DoubleShards, 28},
                         Case{Mutator::DoubleShards | Mutator::Rush, 28}}) {
        LevelData L = EmptyLevel();
        L.mut = c.mut;
        auto b = MakeBattle(std::move(L), 10);
        EXPECT_EQ(BattleRules::ShardCap(*b), c.cap);
        for (int k = 0; k < c.cap; k++) {
            ASSERT_NE(BattleRules::AddShard(*b, 0, 18, 40, {0, -5}, 1, 2, 1, 0, 6, 0), nullptr);
        }
        EXPECT_EQ(BattleRules::AddShard(*b, 0, 18, 40, {0, -5}, 1, 2, 1, 0, 6, 0), nullptr);
        EXPECT_EQ(static_cast<int>(b->pools.spikes.size()), c.cap);
        EXPECT_EQ(CountFx(*b, FxType::SpikeSpawn), c.cap);
    }
}

// A fan wants five shards, but 12 of the 14 places are taken. The first two are made and the rest
// dropped.
TEST(Shards, APatternNearTheCapMakesOnlyWhatFits) {
    auto b = MakeBattle(PatternLevel(), 10);
    for (int k = 0; k < 12; k++) BattleRules::AddShard(*b, 0, 5, 60, {}, 1, 1, 1, 0, 6, 0);
    b->fx.clear();
    BattleRules::SpawnFan(*b);
    EXPECT_EQ(b->pools.spikes.size(), 14u);
    EXPECT_EQ(CountFx(*b, FxType::SpikeSpawn), 2);
}

// Hit points are multiplied by 1 + 0.22 x chapter weight + 0.04 x wave. Chapter 9 at wave 4 gives
// 3.14, so 5 become 15.7. Chapter 14 weighs 9 + 0.6 x 5 = 12. Damage, radius and homing are not
// scaled.
TEST(Shards, HitPointsGrowWithChapterAndWave) {
    struct Case { int chapter; int wave; float factor; };
    const Case cases[] = {{0, 0, 1}, {5, 0, 1 + 0.22f * 5}, {9, 4, 1 + 0.22f * 9 + 0.04f * 4},
                          {14, 0, 1 + 0.22f * (9 + 0.6f * 5)}};
    for (const Case& c : cases) {
        LevelData L = EmptyLevel();
        L.chapter = c.chapter;
        L.wave = c.wave;
        auto b = MakeBattle(std::move(L), 10);
        const Spike* s = BattleRules::AddShard(*b, 3, 1, 2, {3, 4}, 5, 2.5f, 1.7f, 0.4f, 3, 0.5f);
        ASSERT_NE(s, nullptr);
        EXPECT_NEAR(s->hp, 5 * c.factor, 1e-4) << "chapter " << c.chapter << " wave " << c.wave;
        EXPECT_FLOAT_EQ(s->dmg, 2.5f);
        EXPECT_FLOAT_EQ(s->r, 1.7f);
        EXPECT_FLOAT_EQ(s->homing, 0.5f);
        EXPECT_FLOAT_EQ(b->fx.back().a, 0.4f);  // the spawn event carries the delay
    }
}

// The target is the point (18, 5.1). From (21, 9.1) the way is (-3, -4) with length 5, so at speed
// 5 it is the velocity itself. A shard exactly on the target has no direction and gets a zero
// vector, not a division by zero.
TEST(Shards, TowardPointsAtTheTurretCentre) {
    auto b = MakeBattle(EmptyLevel(), 10);
    const Vec2 v = BattleRules::Toward(*b, 18, 25.1f, 10);
    EXPECT_NEAR(v.x, 0, 1e-6);
    EXPECT_NEAR(v.y, -10, 1e-5);
    const Vec2 side = BattleRules::Toward(*b, 21, 9.1f, 5);
    EXPECT_NEAR(side.x, -3, 1e-5);
    EXPECT_NEAR(side.y, -4, 1e-5);
    EXPECT_EQ(BattleRules::Toward(*b, 18, 5.1f, 10), (Vec2{0, 0}));
}

// ---------------------------------------------------------------- attack patterns

struct PatternCase {
    const char* name;
    std::function<void(Battle&)> spawn;
    int count;
    int kind, tint;
    float hp, dmg, r, homing;
    float speed;  // < 0: not aimed
    // One start delay per shard, in the order in which the pattern adds them to the pool.
    std::vector<float> delays;
};

// Each row runs in a fresh battle at chapter 0 and wave 0, so the table holds the unscaled values.
// An expected speed of -1 skips the speed checks for patterns that do not aim; the charge orb has
// speed 0 and is excused from the downward check alone.
TEST(Patterns, EachPatternMakesTheShardsOfItsRow) {
    // Volley kinds have no spawn function of their own here. The helper replaces the boss's list
    // by a single kind, so that SpawnSpike has to pick it.
    const auto volley = [](int k) {
        return [k](Battle& b) {
            b.L.def.volleys = {k};
            BattleRules::SpawnSpike(b);
        };
    };
    const PatternCase cases[] = {
        {"aimed", volley(0), 1, 0, 6, 4, 2.2f, 1, 0, 19.55f, {0}},
        {"stream", volley(1), 3, 0, 6, 2.4f, 1.54f, 0.85f, 0, 17, {0.35f, 0.57f, 0.79f}},
        {"flanks", volley(2), 2, 0, 6, 4, 2.2f, 1, 2.2f, -1, {0.3f, 0.3f}},
        {"ring", volley(3), 6, 0, 3, 1.8f, 0.99f, 0.75f, 1.4f, -1, {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f}},
        {"heavy", volley(4), 1, 0, 2, 6, 2.86f, 1.25f, 0, 28.9f, {0.9f}},
        {"mines", &BattleRules::SpawnMines, 2, 5, 6, 5, 3, 1.2f, 0, 6.5f, {0.2f, 0.2f}},
        {"cluster", &BattleRules::SpawnCluster, 1, 6, 5, 9, 2, 1.6f, 0, 8, {0.3f}},
        {"wave", &BattleRules::SpawnWave, 3, 0, 4, 2.4f, 1.54f, 0.85f, 0, 12.75f, {0.2f, 0.5f, 0.8f}},
        {"fan", &BattleRules::SpawnFan, 5, 0, 6, 2, 1.32f, 0.8f, 0, 15.3f, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}},
        {"side", &BattleRules::SpawnSide, 1, 1, 3, 6, 2, 1.3f, 0, 15, {0.7f}},
        {"top", &BattleRules::SpawnTop, 1, 1, 2, 6, 2, 1.3f, 0, 19, {0.7f}},
        {"drones", &BattleRules::SpawnDrones, 3, 2, 1, 2, 1.5f, 0.8f, 2.2f, -1, {0, 0, 0}},
        {"pincer", &BattleRules::SpawnPincer, 4, 1, 3, 6, 2, 1.4f, 0, 13, {0.8f, 0.8f, 1.25f, 1.25f}},
        {"meteor", &BattleRules::SpawnMeteor, 1, 3, 3, 7, 2, 1.7f, 0, 16, {1}},
        {"charge orb", [](Battle& b) { BattleRules::SpawnCharge(b); }, 1, 4, 2, 4 * 1 + 10, 4, 2, 0, 0, {2.8f}},
    };
    for (const PatternCase& c : cases) {
        auto b = MakeBattle(PatternLevel(), 10);
        c.spawn(*b);
        ASSERT_EQ(static_cast<int>(b->pools.spikes.size()), c.count) << c.name;
        EXPECT_EQ(CountFx(*b, FxType::SpikeSpawn), c.count) << c.name;
        for (int k = 0; k < c.count; k++) {
            const Spike& s = b->pools.spikes[k];
            EXPECT_EQ(s.kind, c.kind) << c.name;
            EXPECT_EQ(s.tint, c.tint) << c.name;
            EXPECT_FLOAT_EQ(s.hp, c.hp) << c.name;  // chapter 0, wave 0: no scaling
            EXPECT_FLOAT_EQ(s.dmg, c.dmg) << c.name;
            EXPECT_FLOAT_EQ(s.r, c.r) << c.name;
            EXPECT_FLOAT_EQ(s.homing, c.homing) << c.name;
            EXPECT_NEAR(s.delay, c.delays[k], 1e-6) << c.name << " #" << k;
            if (c.speed >= 0) {
                EXPECT_NEAR(Speed(s), c.speed, 1e-4) << c.name;
            }
            if (c.speed > 0) {
                // Aimed (or a turned aim): the velocity points below the spawn, towards the turret.
                EXPECT_LT(s.vy, 0) << c.name;
            }
        }
    }
}

TEST(Patterns, PositionsAroundTheBoss) {
    auto b = MakeBattle(PatternLevel({2, 3}), 10);  // boss centre (18, 42), band bottom at y 40
    BattleRules::SpawnSpike(*b);  // flanks, left first
    ASSERT_EQ(b->pools.spikes.size(), 2u);
    EXPECT_FLOAT_EQ(b->pools.spikes[0].x, 18 - 6.4f);  // max(4, 0.8 x (18 - span 10))
    EXPECT_FLOAT_EQ(b->pools.spikes[1].x, 18 + 6.4f);
    EXPECT_FLOAT_EQ(b->pools.spikes[0].y, 39);
    EXPECT_FLOAT_EQ(b->pools.spikes[0].vx, -9);
    EXPECT_FLOAT_EQ(b->pools.spikes[1].vx, 9);
    EXPECT_FLOAT_EQ(b->pools.spikes[1].vy, -8);
    b->pools.spikes.clear();
    BattleRules::SpawnSpike(*b);  // ring: six directions from the boss centre column
    ASSERT_EQ(b->pools.spikes.size(), 6u);
    for (int i = 0; i < 6; i++) {
        const float theta = i * 3.14159265f / 3 + 0.3f;
        EXPECT_FLOAT_EQ(b->pools.spikes[i].x, 18);
        EXPECT_NEAR(b->pools.spikes[i].vx, 10 * std::cos(theta), 1e-4);
        EXPECT_NEAR(b->pools.spikes[i].vy, 10 * std::sin(theta), 1e-4);
    }

    b->pools.spikes.clear();
    // A shift of 15 moves the boss centre from 18 to 33. The right-hand mine and drone would land
    // beyond the edge and are held at 34. The pool then has two mines, three drones and three wave
    // shards, in that order.
    b->boss.bossApplied = 15;  // the boss stands at the right edge: clamps keep shards in the field
    BattleRules::SpawnMines(*b);
    BattleRules::SpawnDrones(*b);
    BattleRules::SpawnWave(*b);
    const float want[] = {29, 34, 27, 33, 34, 33, 33, 33};
    ASSERT_EQ(b->pools.spikes.size(), 8u);
    for (int k = 0; k < 8; k++) EXPECT_FLOAT_EQ(b->pools.spikes[k].x, want[k]) << k;
    EXPECT_FLOAT_EQ(b->pools.spikes[2].y, 39.5f);  // drones half a row below the band
    EXPECT_FLOAT_EQ(b->pools.spikes[5].wob, 11);
    EXPECT_FLOAT_EQ(b->pools.spikes[7].phase, 4.2f);
}

// The kind is chosen by the volley counter wrapped to the list length: with {4, 1} the heavy
// single shard and the stream of three take turns. The counter itself is not wrapped and stands at
// 5 after five volleys.
TEST(Patterns, VolleyKindsCycleThroughTheBossList) {
    auto b = MakeBattle(PatternLevel({4, 1}), 10);
    const size_t made[] = {1, 3, 1, 3, 1};
    for (size_t n : made) {
        b->pools.spikes.clear();
        BattleRules::SpawnSpike(*b);
        EXPECT_EQ(b->pools.spikes.size(), n);
    }
    EXPECT_EQ(b->boss.volley, 5);
}

TEST(Patterns, UnknownVolleyKindIsLoggedAndFiresAnAimedShard) {
    std::vector<std::string> lines;
    Log::SetCapture([&lines](LogLevel, const std::string& line) { lines.push_back(line); });
    auto b = MakeBattle(PatternLevel({7}), 10);
    BattleRules::SpawnSpike(*b);
    // Capture ends before the first ASSERT, because a failing ASSERT leaves the test at once and
    // the callback would keep a reference to the destroyed lines vector.
    Log::SetCapture(nullptr);
    ASSERT_EQ(b->pools.spikes.size(), 1u);
    EXPECT_NEAR(Speed(b->pools.spikes[0]), 19.55f, 1e-4);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("[Battle]", 0), 0u);

    // An empty list falls back to the aimed shard too, without a crash.
    auto e = MakeBattle(PatternLevel({}), 10);
    BattleRules::SpawnSpike(*e);
    EXPECT_EQ(e->pools.spikes.size(), 1u);
}

// Shards come in pairs, left then right, 1.5 units outside the 36 columns. k / 2 is the height
// index, giving y 20.6, 28.6 and, from chapter 3 on, 36.6.
TEST(Patterns, PincerHasAThirdHeightFromChapterThree) {
    for (int chapter : {2, 3}) {
        auto b = MakeBattle(PatternLevel({0}, chapter), 10);
        BattleRules::SpawnPincer(*b);
        const size_t n = chapter > 2 ? 6 : 4;
        ASSERT_EQ(b->pools.spikes.size(), n);
        for (size_t k = 0; k < n; k++) {
            EXPECT_FLOAT_EQ(b->pools.spikes[k].x, k % 2 == 0 ? -1.5f : 37.5f);
            EXPECT_FLOAT_EQ(b->pools.spikes[k].y, 20.6f + 8 * static_cast<float>(k / 2));
        }
    }
}

TEST(Patterns, EdgeAndCornerSpawnsStayInTheirRanges) {
    for (int seed = 1; seed <= 30; seed++) {
        LevelData L = PatternLevel();
        // The level number is what differs between the 30 rounds, so the positions are checked as
        // ranges, not as single values. The top spawn leaves out x 10 to 26, the columns above the
        // turret, and the cluster stays within 5 of the boss centre at 18.
        L.level = seed;
        auto b = MakeBattle(std::move(L), 10);
        BattleRules::SpawnSide(*b);
        BattleRules::SpawnTop(*b);
        BattleRules::SpawnMeteor(*b);
        BattleRules::SpawnCluster(*b);
        ASSERT_EQ(b->pools.spikes.size(), 4u);
        const Spike& side = b->pools.spikes[0];
        EXPECT_TRUE(side.x == 37.5f || side.x == -1.5f);
        EXPECT_GE(side.y, 19.6f);
        EXPECT_LE(side.y, 41.6f);
        const Spike& top = b->pools.spikes[1];
        EXPECT_TRUE((top.x >= 1 && top.x <= 10) || (top.x >= 26 && top.x <= 35)) << top.x;
        EXPECT_FLOAT_EQ(top.y, 76.5f);
        const Spike& meteor = b->pools.spikes[2];
        EXPECT_TRUE(meteor.x == 37.5f || meteor.x == -1.5f);
        EXPECT_GE(meteor.y, 64);
        EXPECT_LE(meteor.y, 74);
        const Spike& cluster = b->pools.spikes[3];
        EXPECT_GE(cluster.x, 13);
        EXPECT_LE(cluster.x, 23);
        EXPECT_FLOAT_EQ(cluster.y, 38.5f);
        EXPECT_FLOAT_EQ(cluster.y0, 38.5f);
    }
}

// ---------------------------------------------------------------- flight

// Shards flying down at the patterns' speeds; one that leaves the field sideways high up is gone.
TEST(Shards, EveryShardNotShotDownEndsOnTheTurret) {
    struct Case { float x, y, vx, vy; int kind; };
    const Case cases[] = {
        {2, 70, 0, -12, 0},  {34, 60, -3, -20, 0}, {10, 40, 6, -10, 0},   {30, 30, 3, -9, 0},
        {18, 75, 0, -5, 1},  {1, 20, -2, -9, 0},   {35.5f, 12, 4, -3, 3}, {5, 50, -3, -25, 2},
        {37.5f, 30, -9, -12, 1},  // from beyond the right edge
    };
    for (const Case& c : cases) {
        auto b = MakeBattle(EmptyLevel(), 10);
        // The starts include the far sides, steep and shallow flights and one beyond the right
        // edge. Whatever the start, exactly one hit must follow, within 2.5 columns of the axis.
        // 3000 steps allow 50 s of flight.
        b->pools.spikes.push_back(Shard(c.x, c.y, c.vx, c.vy, c.kind));
        for (int step = 0; step < 3000 && !b->pools.spikes.empty(); step++) {
            b->time += 1 / 60.0f;
            BattleRules::StepSpikes(*b, 1 / 60.0f);
        }
        EXPECT_TRUE(b->pools.spikes.empty());
        const auto hurts = OfType(*b, FxType::Hurt);
        ASSERT_EQ(hurts.size(), 1u) << "from " << c.x << "," << c.y;
        EXPECT_EQ(hurts[0].tint, Battle::HurtShard);
        EXPECT_FLOAT_EQ(hurts[0].a, 3);  // a new spike's damage
        EXPECT_NEAR(hurts[0].x, 18, 2.5f);
    }
}

// The cone narrows towards y 7, and below that height its width is zero. The shard at x 3 is
// therefore put on x 18 in a single step and hits at once, although it hardly moved by itself.
TEST(Shards, BelowTheGunTheConeMovesAShardOntoTheAxis) {
    auto b = MakeBattle(EmptyLevel(), 10);
    b->pools.spikes.push_back(Shard(3, 6.5f, 0, -0.1f));
    BattleRules::StepSpikes(*b, 0.01f);
    EXPECT_TRUE(b->pools.spikes.empty());
    const auto hurts = OfType(*b, FxType::Hurt);
    ASSERT_EQ(hurts.size(), 1u);
    EXPECT_FLOAT_EQ(hurts[0].x, 18);
    EXPECT_FLOAT_EQ(b->carry.shield, b->carry.maxShield - 3);
}

// After the step both shards are at y 10, where the cone is 1.73 x 3 = 5.19 wide to each side. The
// first is put on 23.19, and its outward speed of 5 becomes -1.5. The second is put on 12.81 but
// keeps its speed, because it already flies towards the axis.
TEST(Shards, ConeEdgeSlowsAndTurnsAShardFleeingTheAxis) {
    auto b = MakeBattle(EmptyLevel(), 10);
    b->pools.spikes.push_back(Shard(30, 10.01f, 5, -1));
    b->pools.spikes.push_back(Shard(6, 10.01f, 5, -1));  // beyond the edge but heading inwards
    BattleRules::StepSpikes(*b, 0.01f);
    ASSERT_EQ(b->pools.spikes.size(), 2u);
    const float edge = 1.73f * (10 - 7);
    EXPECT_NEAR(b->pools.spikes[0].x, 18 + edge, 1e-4);
    EXPECT_FLOAT_EQ(b->pools.spikes[0].vx, -1.5f);
    EXPECT_NEAR(b->pools.spikes[1].x, 18 - edge, 1e-4);
    EXPECT_FLOAT_EQ(b->pools.spikes[1].vx, 5);
}

// The step carries the shards to x 44.3, x -8.3 and y -2.3. The third is below the gun, where the
// cone would pull it onto the axis, so the field limits have to remove it first for it to do no
// harm.
TEST(Shards, OutsideTheFieldTheyVanishWithoutHarm) {
    auto b = MakeBattle(EmptyLevel(), 10);
    b->pools.spikes.push_back(Shard(43.9f, 50, 20, 0));
    b->pools.spikes.push_back(Shard(-7.9f, 50, -20, 0));
    b->pools.spikes.push_back(Shard(-1, -1.9f, 0, -20));
    BattleRules::StepSpikes(*b, 0.02f);
    EXPECT_TRUE(b->pools.spikes.empty());
    EXPECT_EQ(CountFx(*b, FxType::Hurt), 0);
    EXPECT_FLOAT_EQ(b->carry.shield, b->carry.maxShield);
}

// A step either counts down the delay or moves the shard. The 0.02 s left over from the second
// step are not turned into movement; the third step covers 10 x 0.1 = 1 unit.
TEST(Shards, WaitingShardStandsStillUntilItsDelayRunsOut) {
    auto b = MakeBattle(EmptyLevel(), 10);
    Spike s = Shard(10, 40, 0, -10);
    s.delay = 0.1f;
    b->pools.spikes.push_back(s);
    BattleRules::StepSpikes(*b, 0.06f);
    EXPECT_FLOAT_EQ(b->pools.spikes[0].y, 40);
    BattleRules::StepSpikes(*b, 0.06f);
    EXPECT_FLOAT_EQ(b->pools.spikes[0].y, 40);  // the delay ran out in this step; it moves from the next
    BattleRules::StepSpikes(*b, 0.1f);
    EXPECT_FLOAT_EQ(b->pools.spikes[0].y, 39);
}

// The shard falls from y 27.1 to 26.9 and splits. The first of the six events announces the split,
// the others the fragments. These fly at speed 17 in a fan around the direct aim, 0.16 rad apart,
// so from -0.32 to 0.32, and inherit the tint.
TEST(Shards, ClusterSplitsIntoFiveFragmentsBelowTheSplitHeight) {
    auto b = MakeBattle(EmptyLevel(), 10);
    b->pools.spikes.push_back(Shard(18, 27.1f, 0, -10, 6));
    b->pools.spikes[0].tint = 5;
    BattleRules::StepSpikes(*b, 0.02f);
    ASSERT_EQ(b->pools.spikes.size(), 5u);
    const auto spawns = OfType(*b, FxType::SpikeSpawn);
    ASSERT_EQ(spawns.size(), 6u);
    EXPECT_FLOAT_EQ(spawns[0].a, 1);  // the split itself
    const Vec2 aimed = BattleRules::Toward(*b, 18, 26.9f, 17);
    for (int k = 0; k < 5; k++) {
        const Spike& f = b->pools.spikes[k];
        EXPECT_EQ(f.kind, 0);
        EXPECT_EQ(f.tint, 5);
        EXPECT_FLOAT_EQ(f.r, 0.75f);
        EXPECT_NEAR(Speed(f), 17, 1e-4);
        const float turned = std::atan2(f.vy, f.vx) - std::atan2(aimed.y, aimed.x);
        EXPECT_NEAR(turned, 0.16f * (k - 2), 1e-5) << k;
    }
}

// Homing blends the velocity towards an aimed one of speed 13 by homing x dt, here 2.2 x 0.1 = 22
// %. The aim is taken from the position before the move, so the test computes it from (30, 40).
TEST(Shards, HomingBendsTheFlightTowardsTheTurret) {
    auto b = MakeBattle(EmptyLevel(), 10);
    Spike s = Shard(30, 40, 10, 0);
    s.homing = 2.2f;
    b->pools.spikes.push_back(s);
    BattleRules::StepSpikes(*b, 0.1f);
    const Vec2 want = BattleRules::Toward(*b, 30, 40, 13);
    const float k = 2.2f * 0.1f;
    EXPECT_NEAR(b->pools.spikes[0].vx, 10 + (want.x - 10) * k, 1e-4);
    EXPECT_NEAR(b->pools.spikes[0].vy, want.y * k, 1e-4);
}

// ---------------------------------------------------------------- charge orb

TEST(ChargeOrb, RidesUnderTheBossAndFiresWhenWoundUp) {
    auto b = MakeBattle(PatternLevel(), 10);
    ASSERT_NE(BattleRules::SpawnCharge(*b), nullptr);
    // The orb follows the boss to 18 + 20 = 38 but is held at 33, and hangs 1.5 under the band at
    // y 38.5. Its delay is the wind-up: 2.8 - 1 = 1.8 s remain, and the next 1.9 s step fires it
    // for 4 damage.
    b->boss.bossApplied = 20;  // far right: the orb stays inside x 3..33
    BattleRules::StepSpikes(*b, 1);
    ASSERT_EQ(b->pools.spikes.size(), 1u);
    EXPECT_FLOAT_EQ(b->pools.spikes[0].x, 33);
    EXPECT_FLOAT_EQ(b->pools.spikes[0].y, 38.5f);
    EXPECT_NEAR(b->pools.spikes[0].delay, 1.8f, 1e-6);
    BattleRules::StepSpikes(*b, 1.9f);
    EXPECT_TRUE(b->pools.spikes.empty());
    EXPECT_EQ(CountFx(*b, FxType::ChargeFire), 1);
    const auto hurts = OfType(*b, FxType::Hurt);
    ASSERT_EQ(hurts.size(), 1u);
    EXPECT_EQ(hurts[0].tint, Battle::HurtOther);
    EXPECT_FLOAT_EQ(hurts[0].a, 4);
    EXPECT_FLOAT_EQ(hurts[0].y, 7.6f);
}

// The shot must be cancelled even with wind-up left, so that a beaten boss can do no more damage.
TEST(ChargeOrb, DisappearsWithoutFiringWhenTheBossIsDying) {
    auto b = MakeBattle(PatternLevel(), 10);
    BattleRules::SpawnCharge(*b);
    b->bossDying = true;
    BattleRules::StepSpikes(*b, 0.01f);
    EXPECT_TRUE(b->pools.spikes.empty());
    EXPECT_EQ(CountFx(*b, FxType::ChargeFire), 0);
    EXPECT_EQ(CountFx(*b, FxType::Hurt), 0);
    EXPECT_FLOAT_EQ(b->carry.shield, b->carry.maxShield);
}

// 1000 is far above the orb's 14 hit points. Shooting it down brings a 3 s stun, 550 points and an
// Interrupt event, none of which a plain removal would give.
TEST(ChargeOrb, ShotDownItStunsTheBoss) {
    auto b = MakeBattle(PatternLevel(), 10);
    BattleRules::SpawnCharge(*b);
    BattleRules::HitSpike(*b, 0, 1000);
    EXPECT_TRUE(b->pools.spikes.empty());
    EXPECT_FLOAT_EQ(b->boss.stun, 3);
    EXPECT_EQ(b->carry.score, 550);
    EXPECT_EQ(CountFx(*b, FxType::Interrupt), 1);
}

// ---------------------------------------------------------------- mines

TEST(Mines, BlastFollowsFiveHundredthsLaterAndSparesTheTurret) {
    LevelData L = EmptyLevel();
    L.startHp = 2;
    PutData(L, 18, 3, 100);  // centre (18.5, 7.5), 1.58 from the mine
    auto b = MakeBattle(std::move(L), 4);
    BattleRules::AddShard(*b, 5, 18, 6, {}, 5, 3, 1.2f, 0, 6, 0);
    b->pools.spikes.push_back(Shard(20, 8, 0, 0));  // a neighbour shard with 100 hp
    // Killing the mine removes it and queues its blast, due between 0.04 and 0.06 s. The neighbour
    // moves up to index 0 and loses 2 x 4 x 2 = 16, leaving 84. The turret is in reach, yet the
    // blast must not touch the shield.
    BattleRules::KillSpike(*b, 0);
    EXPECT_EQ(CountFx(*b, FxType::SpikeDeath), 1);
    ASSERT_EQ(b->pools.pending.size(), 1u);
    BattleRules::StepPending(*b, 0.04f);
    EXPECT_EQ(CountFx(*b, FxType::Explosion), 0);
    BattleRules::StepPending(*b, 0.02f);
    ASSERT_EQ(CountFx(*b, FxType::Explosion), 1);
    EXPECT_EQ(CountFx(*b, FxType::Hurt), 0);
    EXPECT_FLOAT_EQ(b->carry.shield, b->carry.maxShield);
    EXPECT_LT(b->L.hp[LevelData::Index(18, 3)], 100 - 4);
    ASSERT_EQ(b->pools.spikes.size(), 1u);
    EXPECT_FLOAT_EQ(b->pools.spikes[0].hp, 100 - 2 * 4 * 2);  // twice the blast: 4 x start hp
}

// ---------------------------------------------------------------- cells that act on their own

TEST(CellTick, OnlyTurretCellsAboveSixteenPointSixFireAndEveryCandidateCanBeChosen) {
    LevelData L = EmptyLevel();
    PutData(L, 5, 10, 10, CellKind::Turret);   // bottom at y 20
    PutData(L, 30, 10, 10, CellKind::Turret);  // bottom at y 20
    PutData(L, 12, 6, 10, CellKind::Turret);   // bottom at y 16: too low
    auto b = MakeBattle(std::move(L), 10);
    int left = 0, right = 0;
    // Both timers are set to 0 so that each round fires, and the pool is emptied so that the shard
    // cap does not interfere. Two turrets qualify; needing more than 5 of 40 shots from each
    // catches a choice that favours one, without failing on normal chance.
    for (int shot = 0; shot < 40; shot++) {
        b->pools.spikes.clear();
        b->cd.turretCd = 0;
        b->cd.cellTick = 0;
        BattleRules::CellTick(*b, 0.01f);
        ASSERT_EQ(b->pools.spikes.size(), 1u);
        const Spike& s = b->pools.spikes[0];
        left += s.x == 5.5f;
        right += s.x == 30.5f;
        EXPECT_FLOAT_EQ(s.y, 19.8f);
        EXPECT_FLOAT_EQ(s.hp, 3);
        EXPECT_FLOAT_EQ(s.r, 0.9f);
        EXPECT_NEAR(Speed(s), 15.3f, 1e-4);
    }
    EXPECT_EQ(left + right, 40);
    EXPECT_GT(left, 5);
    EXPECT_GT(right, 5);
    EXPECT_FLOAT_EQ(b->cd.turretCd, 2.2f / b->Threat());
}

// Two timers have to agree. The first call takes the turret from 1.5 to 0.5 s and restarts the
// tick at 0.2. After 0.1 s they stand at 0.4 and 0.1, and a further 0.45 s lets both run out.
TEST(CellTick, TurretWaitsForItsCoolDownAndTheTick) {
    LevelData L = EmptyLevel();
    PutData(L, 5, 10, 10, CellKind::Turret);
    auto b = MakeBattle(std::move(L), 10);
    BattleRules::CellTick(*b, 1.0f);  // the tick is due but the turret's 1.5 s are not up
    EXPECT_TRUE(b->pools.spikes.empty());
    EXPECT_FLOAT_EQ(b->cd.cellTick, 0.2f);
    BattleRules::CellTick(*b, 0.1f);  // neither is due
    EXPECT_TRUE(b->pools.spikes.empty());
    BattleRules::CellTick(*b, 0.45f);
    EXPECT_EQ(b->pools.spikes.size(), 1u);
}

// A tick gives back 0.05 x 10 = 0.5 hit points, so 5 become 5.5, while 9.8 stops at the full 10.
// Heat left from a recent hit blocks the healing altogether.
TEST(CellTick, RegenHealsFivePercentPerTickWhenCoolAndNeverAboveFull) {
    struct Case { float hp; float heat; float after; };
    const Case cases[] = {{5, 0, 5.5f}, {5, 0.5f, 5}, {9.8f, 0, 10}, {10, 0, 10}};
    for (const Case& c : cases) {
        LevelData L = EmptyLevel();
        PutData(L, 8, 5, 10, CellKind::Regen);
        auto b = MakeBattle(std::move(L), 10);
        const int i = LevelData::Index(8, 5);
        b->L.hp[i] = c.hp;
        b->heat[i] = c.heat;
        BattleRules::CellTick(*b, 0.01f);
        EXPECT_FLOAT_EQ(b->L.hp[i], c.after) << c.hp << " heat " << c.heat;
    }
}

// The first meteor comes after 4 s: at 3.99 there is none, at 4.01 there is one. The timer then
// restarts at 3 / Threat(), so a higher threat shortens the gap. Once the boss hovers, even 10 s
// bring no more.
TEST(CellTick, MeteorsComeOnTheirTimerUntilTheBossArrives) {
    LevelData L = EmptyLevel();
    L.meteor = 3;
    auto b = MakeBattle(std::move(L), 10);
    BattleRules::CellTick(*b, 3.99f);
    EXPECT_TRUE(b->pools.spikes.empty());
    BattleRules::CellTick(*b, 0.02f);
    ASSERT_EQ(b->pools.spikes.size(), 1u);
    EXPECT_EQ(b->pools.spikes[0].kind, 3);
    EXPECT_FLOAT_EQ(b->cd.meteorCd, 3 / b->Threat());
    b->boss.bossHover = true;
    BattleRules::CellTick(*b, 10);
    EXPECT_EQ(b->pools.spikes.size(), 1u);
}

// ---------------------------------------------------------------- freeze

// One of everything that freeze should hold and one of every weapon it must not.
std::unique_ptr<Battle> FreezeScene() {
    LevelData L = EmptyLevel(40);
    L.meteor = 3;
    PutData(L, 5, 10, 10, CellKind::Turret);
    PutData(L, 8, 5, 10, CellKind::Regen);
    PutData(L, 18, 20, 1e6f);  // on the aim line: shields the charge orb from the gun
    auto b = MakeBattle(std::move(L), 10);
    // The regenerating cell needs a gap to heal, and the meteor timer has to run out within the 2
    // s of the test; otherwise the unfrozen run would show no difference.
    b->L.hp[LevelData::Index(8, 5)] = 5;
    b->carry.power[static_cast<int>(GateType::Lightning)] = 1;
    b->cd.meteorCd = 0.5f;
    b->pools.spikes.push_back(Shard(5, 50, 0, -4));
    BattleRules::SpawnCharge(*b);
    Missile m;
    m.x = 10;
    m.y = 7;
    m.vy = 9;
    m.tc = 10;
    m.tr = 35;
    b->pools.missiles.push_back(m);
    return b;
}

// The unfrozen run is the control that proves the hazards would have acted in these 2 s. Its cell
// heals from 5 to 10 in ten ticks of 0.5. Spike 0 is the falling shard and spike 1 the orb; with
// 2.8 s of wind-up the orb is still there at the end.
TEST(Freeze, HoldsEveryHazardButNotTheWeapons) {
    for (bool frozen : {true, false}) {
        auto b = FreezeScene();
        if (frozen) b->UseFreeze();
        const float orbDelay = b->pools.spikes[1].delay;
        for (int step = 0; step < 100; step++) b->Update(0.02f);  // 2 s

        if (frozen) {
            ASSERT_EQ(b->pools.spikes.size(), 2u) << "no turret shot, no meteor";
            EXPECT_FLOAT_EQ(b->pools.spikes[0].y, 50);
            EXPECT_FLOAT_EQ(b->pools.spikes[1].delay, orbDelay);
            EXPECT_FLOAT_EQ(b->cd.meteorCd, 0.5f);
            EXPECT_FLOAT_EQ(b->cd.turretCd, 1.5f);
            EXPECT_FLOAT_EQ(b->L.hp[LevelData::Index(8, 5)], 5);
        } else {
            EXPECT_GE(b->pools.spikes.size(), 4u) << "a turret shot and a meteor join";
            EXPECT_LT(b->pools.spikes[0].y, 50);
            EXPECT_LT(b->pools.spikes[1].delay, orbDelay);
            EXPECT_FLOAT_EQ(b->L.hp[LevelData::Index(8, 5)], 10);
        }
        // The gun, lightning and missiles work either way.
        EXPECT_GT(CountFx(*b, FxType::Muzzle), 10) << frozen;
        EXPECT_GT(CountFx(*b, FxType::Zap), 0) << frozen;
        EXPECT_TRUE(b->pools.missiles.empty()) << frozen;
        EXPECT_EQ(CountFx(*b, FxType::Explosion), 1) << frozen;
    }
}

// ---------------------------------------------------------------- contact with the wall

TEST(Contact, WallCellsCostHalfAShieldOnceAndCoresGrindOn) {
    // hurtPerSecond is the shield lost over the 60 steps, which make one second; once is a single
    // cost. Data and bomb cells are crushed on first touch for 0.5 and leave the wall, without
    // score or destroyed count. Cores and generators stay and go on costing 3 a second.
    struct Case { const char* what; CellKind kind; float hurtPerSecond; float once; bool stays; };
    const Case cases[] = {
        {"data", CellKind::Data, 0, 0.5f, false},
        {"bomb", CellKind::Bomb, 0, 0.5f, false},
        {"core", CellKind::Core, 3, 0, true},
        {"generator", CellKind::Generator, 3, 0, true},
    };
    for (const Case& c : cases) {
        LevelData L = EmptyLevel();
        if (c.kind == CellKind::Core || c.kind == CellKind::Generator) {
            AddSlab(L, 17, 1, 1, 1, c.kind, 1000);
        } else {
            PutData(L, 17, 1, 10, c.kind);
        }
        auto b = MakeBattle(std::move(L), 4);  // rows 0..3 touch the turret
        const int before = b->remaining;
        for (int step = 0; step < 60; step++) BattleRules::PlayerCollision(*b, 1 / 60.0f);
        EXPECT_NEAR(b->carry.maxShield - b->carry.shield, c.once + c.hurtPerSecond, 1e-4) << c.what;
        EXPECT_EQ(b->L.kind[LevelData::Index(17, 1)] != CellKind::Empty, c.stays) << c.what;
        EXPECT_EQ(b->remaining, before - (c.stays ? 0 : 1)) << c.what;
        EXPECT_EQ(CountFx(*b, FxType::Debris), c.stays ? 0 : 1) << c.what;
        EXPECT_EQ(b->pools.pending.size(), 0u) << c.what << ": crushed bombs do not explode";
        EXPECT_EQ(b->destroyed, 0) << c.what;
        EXPECT_EQ(b->carry.score, 0) << c.what;
    }
}

// The turret touches columns 16 to 19. The gate cell there is removed without cost or debris,
// although its slab still had 50 hit points. The phase cell is out at time 3, so it neither hurts
// nor disappears.
TEST(Contact, GateCellsVanishFreelyAndPhasedCellsPassThrough) {
    LevelData L = EmptyLevel();
    AddSlab(L, 16, 1, 2, 1, CellKind::Gate, 50);
    PutData(L, 19, 2, 10, CellKind::Phase);
    PutData(L, 20, 2, 10);  // outside columns 16..19
    auto b = MakeBattle(std::move(L), 4);
    b->time = 3;  // phase cells are out
    BattleRules::PlayerCollision(*b, 1 / 60.0f);
    EXPECT_FLOAT_EQ(b->carry.shield, b->carry.maxShield);
    EXPECT_EQ(b->L.kind[LevelData::Index(16, 1)], CellKind::Empty);
    EXPECT_EQ(b->L.kind[LevelData::Index(19, 2)], CellKind::Phase);
    EXPECT_EQ(b->L.kind[LevelData::Index(20, 2)], CellKind::Data);
    EXPECT_EQ(CountFx(*b, FxType::Debris), 0);
}

// Two corner cells of the contact area at 0.5 each, doubled by the perk, make 2. The damage is
// summed first and dealt as one hit, so a wide wall does not raise an event per cell.
TEST(Contact, ContactPerkScalesTheWallDamage) {
    Perks p;
    p.contactMul = 2;
    Loadout lo;
    lo.perks = &p;
    LevelData L = EmptyLevel();
    PutData(L, 16, 0, 10);
    PutData(L, 19, 3, 10);
    auto b = MakeBattle(std::move(L), 4, lo);
    BattleRules::PlayerCollision(*b, 1 / 60.0f);
    const auto hurts = OfType(*b, FxType::Hurt);
    ASSERT_EQ(hurts.size(), 1u);  // one event for the whole contact
    EXPECT_FLOAT_EQ(hurts[0].a, 2);
    EXPECT_EQ(hurts[0].tint, Battle::HurtWall);
}

}  // namespace
}  // namespace lumo
