/*
 * Checks the player's abilities on small hand-made levels: overdrive, EMP, freeze, orbital strike
 * and revive. A test fills a level with cells, hands it to MakeBattle with the height of its
 * bottom row, adds shards straight to the pools, uses the ability and then reads hit points,
 * timers and the fx list. Row r lies at that height plus r, which is how the expected rows are
 * worked out. Effects that land later need Update or StepPending to run before they show.
 */
#include <gtest/gtest.h>

#include <vector>

#include "battle/Balance.h"
#include "battle/BattleFixture.h"
#include "battle/BattleRules.h"

namespace lumo {
namespace {

using testing::CountFx;
using testing::EmptyLevel;
using testing::MakeBattle;
using testing::PutData;

// Hit points of the cell in column c and row r, read from the battle's own copy of the level.
float Hp(const Battle& b, int c, int r) { return b.L.hp[LevelData::Index(c, r)]; }

// A shard for the pools, at a fixed place and with 100 hit points unless told otherwise.
Spike Put(float x, float y, int kind, float hp = 100) {
    Spike s;
    s.x = x;
    s.y = y;
    s.kind = kind;
    s.hp = hp;
    s.delay = 5;  // stands still
    return s;
}

// ---------------------------------------------------------------- overdrive

TEST(Overdrive, StartsOnlyWithAFullChargeWhilePlayingAndIdle) {
    struct Case { float charge; float running; BattleState state; bool starts; };
    // 520 is a full charge, and 519.9 is just short of it. The other refusals have the full charge
    // and fail on one condition each: an overdrive already running, a lost battle, a won one.
    const Case cases[] = {
        {519.9f, 0, BattleState::Playing, false}, {520, 0, BattleState::Playing, true},
        {520, 2, BattleState::Playing, false},    {520, 0, BattleState::Lost, false},
        {520, 0, BattleState::Won, false},
    };
    for (const Case& c : cases) {
        auto b = MakeBattle(EmptyLevel(), 10);
        b->carry.charge = c.charge;
        b->overdrive = c.running;
        b->state = c.state;
        // Set beforehand so that the checks can tell a start, which clears it, from a refusal,
        // which must leave it and everything else as it was.
        b->readyAnnounced = true;
        EXPECT_EQ(b->TryOverdrive(), c.starts) << c.charge << " " << c.running;
        if (c.starts) {
            EXPECT_FLOAT_EQ(b->overdrive, 6.5f);
            EXPECT_FLOAT_EQ(b->carry.charge, 0);
            EXPECT_FALSE(b->readyAnnounced);
            EXPECT_EQ(CountFx(*b, FxType::OverdriveOn), 1);
        } else {
            EXPECT_FLOAT_EQ(b->carry.charge, c.charge);
            EXPECT_FLOAT_EQ(b->overdrive, c.running);
            EXPECT_TRUE(b->readyAnnounced);
            EXPECT_TRUE(b->fx.empty());
        }
    }
}

TEST(Overdrive, PerkLengthensItAndTheReadyEventReturnsOnlyAfterIt) {
    Perks p;
    p.overdriveAdd = 1.5f;
    Loadout lo;
    // The loadout holds a pointer to the perks, so p has to outlive the battle.
    lo.perks = &p;
    LevelData L = EmptyLevel();
    // One-hit cells to kill: ten during the overdrive and one after it.
    for (int c = 0; c < 36; c++) PutData(L, c, 0, 1);
    auto b = MakeBattle(std::move(L), 10, lo);
    b->carry.charge = 520;
    ASSERT_TRUE(b->TryOverdrive());
    EXPECT_FLOAT_EQ(b->overdrive, 8);
    // Kills made while the overdrive runs add no charge; it stays at 0.
    for (int c = 0; c < 10; c++) BattleRules::KillCell(*b, c);
    EXPECT_FLOAT_EQ(b->carry.charge, 0);
    b->overdrive = 0;
    // Half a point short of full, so a single kill is enough to announce it. The count of 1 covers
    // the whole fx list and so also shows that the ten earlier kills announced nothing.
    b->carry.charge = 519.5f;
    BattleRules::KillCell(*b, 10);
    EXPECT_EQ(CountFx(*b, FxType::Ready), 1);
}

// ---------------------------------------------------------------- EMP

TEST(Emp, HitsEveryVisibleCellUpToThirtyTwoPointSix) {
    for (bool frozen : {false, true}) {
        LevelData L = EmptyLevel();
        // One cell per row, set diagonally, so each row's damage can be read on its own.
        for (int r = 0; r < 40; r++) PutData(L, r % 36, r, 100);
        auto b = MakeBattle(std::move(L), 10);  // RowAt(32.6) is row 22
        if (frozen) b->freeze = 3;
        b->UseEmp();
        for (int r = 0; r < 40; r++) {
            // The bottom row is at 10, so row 22 starts at 32, within the reach of 32.6, and row
            // 23 at 33 is out of it. A frozen field takes 1.6 times the damage: 12 becomes 19.2.
            const float want = r <= 22 ? 100 - (frozen ? 19.2f : 12.0f) : 100;
            EXPECT_NEAR(Hp(*b, r % 36, r), want, 1e-4) << "row " << r << (frozen ? " frozen" : "");
        }
    }
}

TEST(Emp, SkipsRowsBelowTheFieldAndNeverReadsPastTheGrid) {
    LevelData L = EmptyLevel(10);
    for (int r = 0; r < 10; r++) PutData(L, 5, r, 100);
    // With the bottom row at -4, a reach of 32.6 would end at row 36, far past the ten rows of
    // this level, so the loop has to stop at the grid's end.
    auto b = MakeBattle(std::move(L), -4);  // rows 0..3 have passed below y 0
    b->UseEmp();
    for (int r = 0; r < 10; r++) EXPECT_FLOAT_EQ(Hp(*b, 5, r), r < 4 ? 100 : 88) << r;
}

TEST(Emp, DestroysShardsOutrightButOnlyWoundsTheChargeOrb) {
    auto b = MakeBattle(EmptyLevel(), 10);
    // These stand at height 40, above the reach for cells, and are hit all the same. The orb drops
    // from 30 to 18 by the usual 12, while the shard with a million hit points dies like the
    // others.
    b->pools.spikes.push_back(Put(5, 40, 0));
    b->pools.spikes.push_back(Put(10, 40, 4, 30));
    b->pools.spikes.push_back(Put(15, 40, 2));
    b->pools.spikes.push_back(Put(20, 40, 3, 1e6f));
    b->UseEmp();
    ASSERT_EQ(b->pools.spikes.size(), 1u);
    EXPECT_EQ(b->pools.spikes[0].kind, 4);
    EXPECT_FLOAT_EQ(b->pools.spikes[0].hp, 18);
    EXPECT_EQ(CountFx(*b, FxType::SpikeDeath), 3);
    EXPECT_EQ(b->carry.score, 150);
    EXPECT_EQ(b->fx.back().type, FxType::Shock);
}

TEST(Emp, WithNothingOnScreenStillSendsItsShock) {
    auto b = MakeBattle(EmptyLevel(), 10);
    b->UseEmp();
    ASSERT_EQ(b->fx.size(), 1u);
    const Fx& f = b->fx[0];
    EXPECT_EQ(f.type, FxType::Shock);
    EXPECT_FLOAT_EQ(f.x, 18);
    EXPECT_FLOAT_EQ(f.y, 4.6f);
    EXPECT_EQ(f.tint, 0);
    EXPECT_FLOAT_EQ(f.a, 30);
}

TEST(Emp, AMineItDestroysBlowsUpFiveHundredthsLater) {
    LevelData L = EmptyLevel();
    // The blast is measured in start hit points, so 3 makes it 12 at the centre and leaves the
    // cell 988.
    L.startHp = 3;
    PutData(L, 30, 30, 1000);  // far above the EMP's reach, next to the mine
    auto b = MakeBattle(std::move(L), 10);
    b->pools.spikes.push_back(Put(30.5f, 40.5f, 5));  // on the cell's centre
    b->UseEmp();
    EXPECT_TRUE(b->pools.spikes.empty());
    // The blast is queued rather than set off inside UseEmp. It is due after 0.05 s, so an update
    // of 0.04 s brings nothing and a further 0.02 s sets it off.
    ASSERT_EQ(b->pools.pending.size(), 1u);
    EXPECT_FLOAT_EQ(Hp(*b, 30, 30), 1000);
    b->Update(0.04f);
    EXPECT_EQ(CountFx(*b, FxType::Explosion), 0);
    b->Update(0.02f);
    EXPECT_EQ(CountFx(*b, FxType::Explosion), 1);
    EXPECT_NEAR(Hp(*b, 30, 30), 1000 - 4 * 3, 1e-3);  // 4 x start hp at the centre
    EXPECT_FLOAT_EQ(b->carry.shield, b->carry.maxShield);
}

// ---------------------------------------------------------------- freeze

TEST(Freeze, ASecondUseRestartsAtSixSeconds) {
    auto b = MakeBattle(EmptyLevel(), 10);
    b->UseFreeze();
    EXPECT_FLOAT_EQ(b->freeze, 6);
    // A hundred steps of 0.02 s take 2 of the 6 seconds. The second use then gives 6 again and not
    // 10, so uses do not add up.
    for (int k = 0; k < 100; k++) b->Update(0.02f);
    EXPECT_NEAR(b->freeze, 4, 1e-4);
    b->UseFreeze();
    EXPECT_FLOAT_EQ(b->freeze, 6);
    EXPECT_EQ(CountFx(*b, FxType::Freeze), 2);
    EXPECT_FLOAT_EQ(b->fx.back().y, 39);
}

TEST(Freeze, TheScrollStandsStill) {
    LevelData L = EmptyLevel();
    // At this speed the field would move during the second simulated below if the freeze did not
    // hold it.
    L.speed = 2;
    PutData(L, 0, 0, 1);
    auto b = MakeBattle(std::move(L), 30);
    b->UseFreeze();
    const float scroll = b->scroll;
    for (int k = 0; k < 50; k++) b->Update(0.02f);
    EXPECT_FLOAT_EQ(b->scroll, scroll);
}

// ---------------------------------------------------------------- orbital strike

TEST(Orbital, SixStrikesLandLeftToRightAndCoverTheirColumnPlusTwo) {
    LevelData L = EmptyLevel();
    // Two rows, one low and one at the very top, show that a strike hits its columns over the
    // whole visible height.
    for (int c = 0; c < 36; c++) {
        PutData(L, c, 5, 100);
        PutData(L, c, 39, 100);
    }
    auto b = MakeBattle(std::move(L), 10);  // rows 0..39 all visible
    b->pools.spikes.push_back(Put(18, 30, 0));
    b->UseOrbital();
    ASSERT_EQ(b->pools.strikes.size(), 6u);
    std::vector<std::pair<float, float>> landed;  // time, x
    float t = 0;
    for (int k = 0; k < 200; k++) {
        t += 0.01f;
        // Emptied before each step, so a landing is recorded once and with the time of the step
        // that caused it.
        b->fx.clear();
        // Steps the queued effects alone, so no shot or scroll can change the hit points counted
        // below.
        BattleRules::StepPending(*b, 0.01f);
        for (const Fx& f : b->fx) {
            if (f.type == FxType::Orbital) landed.push_back({t, f.x});
        }
    }
    EXPECT_TRUE(b->pools.strikes.empty());
    ASSERT_EQ(landed.size(), 6u);
    for (int i = 0; i < 6; i++) {
        // Landings fall at 0.25, 0.45 and so on up to 1.25 s. The tolerance is just over one step,
        // since a landing shows at the end of the step it falls in.
        EXPECT_NEAR(landed[i].first, 0.25f + 0.2f * i, 0.011f) << i;
        EXPECT_FLOAT_EQ(landed[i].second, 3 + 6 * i + 0.5f);
    }
    for (int c = 0; c < 36; c++) {
        // The strikes are centred on columns 3, 9, 15 and so on to 33 and reach two columns to
        // either side. Columns 0, 6, 12 and the like lie between two strikes or at the edge and
        // keep their 100.
        const bool covered = c % 6 != 0;  // 1..5, 7..11, ..., 31..35
        EXPECT_FLOAT_EQ(Hp(*b, c, 5), covered ? 60 : 100) << "column " << c;
        EXPECT_FLOAT_EQ(Hp(*b, c, 39), covered ? 60 : 100) << "column " << c;
    }
    EXPECT_FLOAT_EQ(b->pools.spikes[0].hp, 100);  // strikes do not touch shards
}

// ---------------------------------------------------------------- revive

TEST(Revive, RefillsTheShieldPlaysOnAndClearsTheThreats) {
    LevelData L = EmptyLevel();
    PutData(L, 5, 0, 5);  // off the aim line: only the pulse reaches it
    auto b = MakeBattle(std::move(L), 10);
    // A shard close to the gun, a threat that would still be there after the revive if the pulse
    // did not clear it.
    b->pools.spikes.push_back(Put(18, 9, 0));
    BattleRules::Hurt(*b, 50, 18, 7, Battle::HurtShard);
    b->Update(0.01f);
    ASSERT_EQ(b->state, BattleState::Lost);
    // Kept to show that the clock stops with the loss and runs on again after the revive.
    const float time = b->time;
    b->Update(0.01f);
    EXPECT_FLOAT_EQ(b->time, time);  // nothing runs after a loss
    b->Revive();
    EXPECT_EQ(b->state, BattleState::Playing);
    EXPECT_FLOAT_EQ(b->carry.shield, b->carry.maxShield);
    EXPECT_TRUE(b->pools.spikes.empty());
    EXPECT_EQ(b->L.kind[LevelData::Index(5, 0)], CellKind::Empty);
    EXPECT_EQ(b->fx.back().type, FxType::Shock);
    b->Update(0.01f);
    EXPECT_GT(b->time, time);
}

}  // namespace
}  // namespace lumo
