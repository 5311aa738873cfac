/*
 * Checks how the boss band behaves once it is on screen: sideways shifts and patrol, hull
 * rebuilding, gate drops, and the rotor, mason and blink modifiers. Each test builds a LevelData,
 * turns it into a Battle through Arrived or MakeBattle, calls one BattleRules step with a chosen
 * time, and reads back the grid, slabs and boss state. The boss exists both as grid cells and as
 * slabs with their own x, so several tests check that both moved by the same bossApplied columns.
 * Many tests end by comparing the running counter remaining with Occupied, which catches a cell
 * written or cleared without being counted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "battle/Balance.h"
#include "battle/BossFixture.h"
#include "battle/BattleRules.h"
#include "levels/LevelGen.h"
#include "shared/Log.h"

namespace lumo {
namespace {

using testing::AddSlab;
using testing::Arrived;
using testing::BandH;
using testing::BandRow;
using testing::BossLevel;
using testing::CountFx;
using testing::Destroy;
using testing::EmptyLevel;
using testing::MakeBattle;
using testing::Occupied;
using testing::PutData;


// A big boss 26 columns wide (5..30), so it may travel 5 columns either way.
LevelData BigBand() {
    // Columns 5 to 30 leave five free columns on each side of the 36-column grid, which is where
    // the limit of 5 in the tests below comes from.
    LevelData L = BossLevel({Mod::Patrol}, true);
    for (int c = 5; c <= 30; c++) {
        PutData(L, c, BandRow, 2, CellKind::Shell);
        PutData(L, c, BandRow + BandH - 1, 2, CellKind::Shell);
    }
    AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
    return L;
}

// Simulates 20 seconds in steps of 1/60 s. At 3 columns a second or faster, that is time enough to
// reach both limits and turn more than once.
TEST(BandShift, BigBossPatrolsBetweenItsLimitsAndTurnsAtThem) {
    auto b = Arrived(BigBand());
    b->boss.bossDir = 1;
    int lo = 0, hi = 0, turns = 0;
    int dir = b->boss.bossDir;
    for (int i = 0; i < 60 * 20; i++) {
        BattleRules::Patrol(*b, 1 / 60.0f);
        lo = std::min(lo, b->boss.bossApplied);
        hi = std::max(hi, b->boss.bossApplied);
        ASSERT_LE(std::abs(b->boss.bossApplied), b->L.bossSpan);
        // bossShift is only the part of a column not yet applied to the grid, so a value of 1 or
        // more would mean a whole-column shift was skipped.
        ASSERT_LT(std::fabs(b->boss.bossShift), 1.0f);
        // A turn happens when a whole-column shift is refused, so at that moment the band must
        // stand exactly on a limit.
        if (b->boss.bossDir != dir) {
            turns++;
            dir = b->boss.bossDir;
            EXPECT_FLOAT_EQ(b->boss.bossShift, 0) << "no fraction right after a turn";
            EXPECT_EQ(std::abs(b->boss.bossApplied), 5);
        }
    }
    EXPECT_EQ(lo, -5);
    EXPECT_EQ(hi, 5);
    EXPECT_GE(turns, 2);
    // The band and the core moved together.
    EXPECT_EQ(b->L.KindAt(17 + b->boss.bossApplied, 33), CellKind::Core);
    // The slab's x is stored apart from the grid cells, so a shift has to update both; the line
    // above checks the cells, this one the slab.
    EXPECT_EQ(b->boss.core->x, 17 + b->boss.bossApplied);
    EXPECT_EQ(b->remaining, Occupied(*b));
}

TEST(BandShift, ShiftFailsAtTheSpanAndAtAnOccupiedEdgeColumn) {
    auto b = Arrived(BigBand());
    for (int i = 0; i < 5; i++) ASSERT_TRUE(BattleRules::ShiftBoss(*b, 1));
    // The copy of the grid shows that a refused shift changes nothing, rather than leaving some
    // columns moved and others not.
    const auto kinds = b->L.kind;
    EXPECT_FALSE(BattleRules::ShiftBoss(*b, 1));
    EXPECT_EQ(b->L.kind, kinds);
    EXPECT_EQ(b->boss.bossApplied, 5);

    // A mini-boss may travel 11, but not into a cell on the edge column.
    LevelData L = BossLevel({Mod::Patrol});
    AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
    // Column 35 is the last one, so moving this row right would push the cell off the grid. The
    // shift is refused although bossApplied is 0 and the span would allow it.
    PutData(L, 35, BandRow + 3, 5);
    auto m = Arrived(std::move(L));
    m->boss.bossDir = 1;
    // Just short of the next column: 0.01 s at 3 columns a second adds 0.03 and gives 1.02, so a
    // shift is due. When it fails, bossX falls back to bossApplied, which is 0, and the direction
    // flips.
    m->boss.bossX = 0.99f;
    BattleRules::Patrol(*m, 0.01f);
    EXPECT_EQ(m->boss.bossApplied, 0);
    EXPECT_EQ(m->boss.bossDir, -1);
    EXPECT_FLOAT_EQ(m->boss.bossX, 0);
    EXPECT_FLOAT_EQ(m->boss.bossShift, 0);
    // Half a second the other way at 3 columns a second gives -1.5, of which one whole column is
    // applied.
    BattleRules::Patrol(*m, 0.5f);
    EXPECT_EQ(m->boss.bossApplied, -1);
}

TEST(BandShift, FastBossMutatorAndChapterSpeedThePatrolUp) {
    struct Case { int chapter; bool fast; float speed; };
    const Case cases[] = {{0, false, 3}, {5, false, 3 * 1.3f}, {0, true, 3 * 1.4f}};
    for (const Case& c : cases) {
        LevelData L = BigBand();
        L.chapter = c.chapter;
        if (c.fast) L.mut = Mutator::FastBoss;
        auto b = Arrived(std::move(L));
        b->boss.bossDir = 1;
        // The step is short enough to stay inside the first column, so bossX is plain speed times
        // time: 0.3, 0.39 and 0.42 for the three cases.
        BattleRules::Patrol(*b, 0.1f);
        EXPECT_NEAR(b->boss.bossX, c.speed * 0.1f, 1e-5) << c.chapter;
    }
}

TEST(BandShift, ForcedShiftPushesCellsOffTheGrid) {
    LevelData L = EmptyLevel(10);
    PutData(L, 35, 2, 1);
    PutData(L, 10, 2, 1);
    auto b = MakeBattle(std::move(L));
    // Without force, the cell in column 35 blocks the whole move, so the cell in column 10 must
    // stay as well.
    EXPECT_FALSE(BattleRules::ShiftRows(*b, 2, 2, 0, 35, 1, false));
    EXPECT_EQ(b->L.KindAt(10, 2), CellKind::Data);
    // With force, the cell in column 35 is dropped and remaining goes from 2 to 1. The first row
    // of -3 also checks that rows below the grid are tolerated.
    EXPECT_TRUE(BattleRules::ShiftRows(*b, -3, 2, 0, 35, 1, true));
    EXPECT_EQ(b->L.KindAt(11, 2), CellKind::Data);
    EXPECT_EQ(b->L.KindAt(10, 2), CellKind::Empty);
    EXPECT_EQ(b->L.KindAt(35, 2), CellKind::Empty);
    EXPECT_EQ(b->remaining, 1);
    EXPECT_EQ(b->remaining, Occupied(*b));

    // Columns outside the grid are clamped, not read.
    EXPECT_TRUE(BattleRules::ShiftRows(*b, 2, 2, -4, 40, -1, true));
    EXPECT_EQ(b->L.KindAt(10, 2), CellKind::Data);
    // The first column lies after the last, so the range is empty and the call reports failure
    // even when forced.
    EXPECT_FALSE(BattleRules::ShiftRows(*b, 2, 2, 30, 3, 1, true));
}

// A slab's id is its index in L.slabs and must fit in 16 bits. The list is filled to 65536
// entries, so the next id would be 65536, one more than fits.
TEST(BandGate, NoGateWhenSlabIdsRunOut) {
    LevelData L = EmptyLevel(10);
    while (L.slabs.size() <= UINT16_MAX) L.slabs.emplace_back().alive = false;
    auto b = MakeBattle(std::move(L));
    std::string logged;
    Log::SetCapture([&](LogLevel, const std::string& line) { logged += line; });
    BattleRules::DropGate(*b, 2, 2, GateType::Multi);
    // The capture writes into a local string, so it is removed before that string goes out of
    // scope.
    Log::SetCapture(nullptr);
    EXPECT_EQ(b->L.slabs.size(), static_cast<size_t>(UINT16_MAX) + 1);
    EXPECT_EQ(b->remaining, 0);
    // The drop is refused without adding a slab or cells, but it must leave a line in the log.
    EXPECT_NE(logged.find("[Battle]"), std::string::npos);
}

// Destroying a core empties its cells but keeps its id in L.slab. Those ids have to move with the
// band, because they mark where the core may grow back.
TEST(BandShift, DeadCoreCellsTravelWithTheirIdsAndRegrowWhereTheBossIsNow) {
    LevelData L = BossLevel({Mod::Regrow});
    AddSlab(L, 13, 33, 2, 2, CellKind::Core, 100);
    AddSlab(L, 21, 33, 2, 2, CellKind::Core, 100);
    auto b = Arrived(std::move(L));
    Slab& a = *b->boss.cores[0];
    Destroy(*b, a);
    for (int i = 0; i < 3; i++) ASSERT_TRUE(BattleRules::ShiftBoss(*b, 1));
    EXPECT_EQ(a.x, 16);
    EXPECT_EQ(b->L.slab[LevelData::Index(16, 33)], a.id);
    // An id of 0 means the cell belongs to no slab; the old place must not keep a claim after the
    // move from column 13 to 16.
    EXPECT_EQ(b->L.slab[LevelData::Index(13, 33)], 0);

    // The remaining 0.01 s runs out within the 0.02 s update, so the core regrows in this one
    // call.
    a.timer = 0.01f;
    BattleRules::BossUpdate(*b, 0.02f);
    ASSERT_TRUE(a.alive);
    for (int c = 16; c <= 17; c++) {
        for (int r = 33; r <= 34; r++) EXPECT_EQ(b->L.KindAt(c, r), CellKind::Core) << c << "," << r;
    }
    EXPECT_EQ(b->L.KindAt(13, 33), CellKind::Empty);
    EXPECT_EQ(b->remaining, Occupied(*b));
}

// The recorded hull is indexed by the columns held on arrival, so a rebuild has to add
// bossApplied. Holes made at columns 6 and 7 are at 4 and 5 after two shifts to the left.
TEST(BandShell, RebuildAfterAMoveRestoresTheHullWhereTheBossIsNow) {
    auto b = Arrived(BigBand());
    BattleRules::Damage(*b, 6, BandRow, 1e6f);
    BattleRules::Damage(*b, 7, BandRow, 1e6f);
    ASSERT_EQ(b->L.KindAt(6, BandRow), CellKind::Empty);
    ASSERT_TRUE(BattleRules::ShiftBoss(*b, -1));
    ASSERT_TRUE(BattleRules::ShiftBoss(*b, -1));
    BattleRules::RebuildShell(*b);
    EXPECT_EQ(b->L.KindAt(4, BandRow), CellKind::Shell);
    EXPECT_EQ(b->L.KindAt(5, BandRow), CellKind::Shell);
    // Column 4 now takes its hit points from recorded column 6, since 6 - 2 = 4.
    EXPECT_FLOAT_EQ(b->L.hp[LevelData::Index(4, BandRow)], b->boss.shellHp[6]);
    // A restored cell starts at full heat and must also be listed in hot.
    EXPECT_FLOAT_EQ(b->heat[LevelData::Index(4, BandRow)], 1);
    EXPECT_NE(std::find(b->hot.begin(), b->hot.end(), LevelData::Index(4, BandRow)), b->hot.end());
    // The hull of columns 5 to 30 now covers 3 to 28. Checking the whole row also catches cells
    // restored at their old columns.
    for (int c = 0; c < Battle::C; c++) {
        EXPECT_EQ(b->L.KindAt(c, BandRow), c >= 3 && c <= 28 ? CellKind::Shell : CellKind::Empty) << c;
    }
    EXPECT_EQ(b->remaining, Occupied(*b));
}

TEST(BandShell, RebuildNeverWritesOverACoreOrAnOccupiedCell) {
    LevelData L = BossLevel({Mod::None});
    AddSlab(L, 13, 33, 2, 2, CellKind::Core, 100);
    AddSlab(L, 21, 33, 2, 2, CellKind::Core, 100);
    auto b = Arrived(std::move(L));
    Slab& a = *b->boss.cores[0];
    Destroy(*b, a);
    // Pretend the hull had cells where the dead core and a mason wall now are.
    b->boss.shellKind[(33 - BandRow) * Battle::C + 13] = CellKind::Shell;
    // The hull record starts at the band's bottom row, so its index uses the row minus BandRow,
    // unlike the grid's own index.
    b->boss.shellHp[(33 - BandRow) * Battle::C + 13] = 7;
    b->boss.shellKind[(32 - BandRow) * Battle::C + 20] = CellKind::Shell;
    BattleRules::PutCell(*b, 20, 32, CellKind::Data, 3, 3);
    // A real hole in the hull, so the test also proves that the rebuild ran and did not simply
    // skip everything.
    BattleRules::Damage(*b, 12, BandRow, 1e6f);
    BattleRules::RebuildShell(*b);
    // The dead core's cell looks empty by kind, but its slab id still reserves it, so an empty
    // kind alone does not make a cell free to rebuild.
    EXPECT_EQ(b->L.KindAt(13, 33), CellKind::Empty);
    EXPECT_EQ(b->L.slab[LevelData::Index(13, 33)], a.id) << "the dead core can still regrow in place";
    EXPECT_EQ(b->L.KindAt(20, 32), CellKind::Data);
    EXPECT_FLOAT_EQ(b->L.hp[LevelData::Index(20, 32)], 3);
    EXPECT_EQ(b->L.KindAt(12, BandRow), CellKind::Shell);
    EXPECT_EQ(b->remaining, Occupied(*b));
}

// The battle is made without the boss arriving, so no hull has been recorded and the hole must
// stay.
TEST(BandShell, NothingToRebuildBeforeArrival) {
    LevelData L = BossLevel({Mod::None});
    AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
    auto b = MakeBattle(std::move(L), 20);
    b->L.kind[LevelData::Index(12, BandRow)] = CellKind::Empty;
    BattleRules::RebuildShell(*b);
    EXPECT_EQ(b->L.KindAt(12, BandRow), CellKind::Empty);
}

// The gate is 13 by 4 and covers columns 2 to 14 and rows 21 to 24. The two cells placed at
// opposite corners are replaced, and the one at column 15 tests the right edge.
TEST(BandGate, DropGateReplacesCellsAndKeepsRemainingConsistent) {
    LevelData L = BossLevel({Mod::None}, true);
    AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
    PutData(L, 2, 21, 3);
    PutData(L, 14, 24, 3, CellKind::Armor);
    PutData(L, 15, 24, 3);  // just outside
    auto b = Arrived(std::move(L));
    // Set above the gate's bottom row, so the drop has to lower it to 21.
    b->lowRow = 25;
    const int before = b->remaining;
    const size_t slabs = b->L.slabs.size();
    BattleRules::DropGate(*b, 2, 21, GateType::Laser);
    ASSERT_EQ(b->L.slabs.size(), slabs + 1);
    const Slab& g = b->L.slabs.back();
    EXPECT_EQ(g.id, static_cast<int>(slabs));
    EXPECT_EQ(g.kind, CellKind::Gate);
    EXPECT_EQ(g.gate, GateType::Laser);
    EXPECT_EQ(g.w, 13);
    EXPECT_EQ(g.h, 4);
    EXPECT_FLOAT_EQ(g.hp, 26 * b->L.startHp);
    // Two cells are overwritten and 13 * 4 = 52 are added, so the counter must subtract what the
    // gate replaces.
    EXPECT_EQ(b->remaining, before - 2 + 52);
    EXPECT_EQ(b->remaining, Occupied(*b));
    EXPECT_EQ(b->L.KindAt(14, 24), CellKind::Gate);
    EXPECT_EQ(b->L.tint[LevelData::Index(14, 24)], LevelGen::GateTint(GateType::Laser));
    EXPECT_EQ(b->L.KindAt(15, 24), CellKind::Data);
    EXPECT_EQ(b->lowRow, 21);

    // Breaking it grants the power and empties all 52 cells.
    BattleRules::Damage(*b, 8, 22, 1e6f);
    EXPECT_EQ(b->carry.power[static_cast<int>(GateType::Laser)], 1);
    // The two replaced cells do not come back when the gate breaks.
    EXPECT_EQ(b->remaining, before - 2);
    EXPECT_EQ(b->remaining, Occupied(*b));
}

// A rotor boss: a 2 x 2 core at (17, 33) inside an open frame.
std::unique_ptr<Battle> RotorBoss() {
    LevelData L = BossLevel({Mod::Rotor});
    // The top and bottom hull rows are emptied and only short side pieces remain, so hull cells do
    // not stand in the way of the ring at columns 14 to 21 and rows 30 to 37.
    for (int c = 11; c <= 24; c++) {
        L.kind[LevelData::Index(c, BandRow)] = CellKind::Empty;
        L.kind[LevelData::Index(c, BandRow + BandH - 1)] = CellKind::Empty;
    }
    for (int r = 33; r <= 34; r++) {
        for (int c : {11, 12, 23, 24}) PutData(L, c, r, 2, CellKind::Shell);
    }
    AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
    return Arrived(std::move(L));
}

TEST(BandRotor, TwelveCellGapTravelsAroundTheCoreAndNeverTouchesIt) {
    auto b = RotorBoss();
    // The ring entries in order, as (column, row) around the core at (17, 33).
    std::vector<std::pair<int, int>> ring;
    // The four sides have 8, 7, 7 and 6 entries, because each corner is listed once: 28 in all.
    // The order runs right along the bottom, up, left along the top, and down.
    for (int x = -3; x <= 4; x++) ring.push_back({17 + x, 30});
    for (int y = -2; y <= 4; y++) ring.push_back({21, 33 + y});
    for (int x = 3; x >= -3; x--) ring.push_back({17 + x, 37});
    for (int y = 3; y >= -2; y--) ring.push_back({14, 33 + y});
    ASSERT_EQ(ring.size(), 28u);
    const std::set<std::pair<int, int>> distinct(ring.begin(), ring.end());
    ASSERT_EQ(distinct.size(), 28u);

    // Thirty ticks go past the 28 entries, so the wrap of rotorPos to 0 is covered too.
    for (int tick = 1; tick <= 30; tick++) {
        BattleRules::Rotor(*b, 0.22f, 1);
        ASSERT_EQ(b->boss.rotorPos, tick % 28);
        for (int i = 0; i < 28; i++) {
            // The gap is the 12 entries starting at rotorPos. Adding 28 keeps the left side of the
            // remainder from going negative: at position 20, entry 3 gives 11 and is in the gap,
            // entry 4 gives 12 and is armour.
            const bool gap = (28 + i - b->boss.rotorPos) % 28 < 12;
            const int c = ring[i].first, r = ring[i].second;
            ASSERT_EQ(b->L.KindAt(c, r), gap ? CellKind::Empty : CellKind::Armor) << "tick " << tick << " entry " << i;
            if (!gap) {
                ASSERT_EQ(b->L.tint[LevelData::Index(c, r)], 7);
            }
        }
        // Two free cells between the ring and the core on every side.
        for (int r = 31; r <= 36; r++) {
            for (int c = 15; c <= 20; c++) {
                const bool isCore = c >= 17 && c <= 18 && r >= 33 && r <= 34;
                ASSERT_EQ(b->L.KindAt(c, r), isCore ? CellKind::Core : CellKind::Empty) << c << "," << r;
            }
        }
        ASSERT_EQ(b->remaining, Occupied(*b));
    }
}

TEST(BandRotor, TicksAtTheAttackRateAndStopsWithTheCore) {
    auto b = RotorBoss();
    // The timer starts run out, so the first call steps at once, however short its time.
    BattleRules::Rotor(*b, 0.01f, 1);
    EXPECT_EQ(b->boss.rotorPos, 1);
    BattleRules::Rotor(*b, 0.1f, 2);  // 0.22 - 0.2
    EXPECT_EQ(b->boss.rotorPos, 1);
    // Time counts times the attack rate: 0.011 * 2 = 0.022 uses up the 0.02 that was left.
    BattleRules::Rotor(*b, 0.011f, 2);
    EXPECT_EQ(b->boss.rotorPos, 2);

    b->boss.core->alive = false;
    // The timer is made due, so only the dead core can be what holds the rotor still.
    b->boss.rotorT = 0;
    BattleRules::Rotor(*b, 1, 1);
    EXPECT_EQ(b->boss.rotorPos, 2);
}

// The wall is eight cells wide, columns 14 to 21 around the core's centre at 18, in the row just
// under the band.
TEST(BandMason, LaysAWallUnderTheBossAndStacksTheNextOneBelow) {
    LevelData L = BossLevel({Mod::Mason});
    AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
    PutData(L, 15, BandRow - 1, 9);
    auto b = Arrived(std::move(L));
    BattleRules::Mason(*b, 0.01f, 1);
    const int n = BandRow - 1;
    for (int c = 14; c <= 21; c++) {
        EXPECT_EQ(b->L.KindAt(c, n), CellKind::Data) << c;
        if (c != 15) {
            EXPECT_FLOAT_EQ(b->L.hp[LevelData::Index(c, n)], 1.6f * b->L.startHp);
        }
    }
    EXPECT_FLOAT_EQ(b->L.hp[LevelData::Index(15, n)], 9) << "an existing cell stays";
    EXPECT_EQ(b->L.KindAt(13, n), CellKind::Empty);
    EXPECT_EQ(b->L.KindAt(22, n), CellKind::Empty);
    ASSERT_EQ(CountFx(*b, FxType::Warn), 1);
    EXPECT_FLOAT_EQ(b->fx.back().x, 18);
    EXPECT_FLOAT_EQ(b->fx.back().y, b->GridY0() + n);
    EXPECT_FLOAT_EQ(b->boss.masonT, 1.1f);
    EXPECT_EQ(b->remaining, Occupied(*b));

    // 0.55 s at rate 2 uses up the whole 1.1. Column 18 is now filled in the first row, so the
    // next wall goes one row lower.
    BattleRules::Mason(*b, 0.55f, 2);
    EXPECT_EQ(b->L.KindAt(18, n - 1), CellKind::Data);
}

// The wall's column is 18 plus bossApplied and bossShift, rounded and then kept within 5 to 31. So
// 18.5 gives 18 and 19.5 gives 20, while 4 becomes 5 and 32 becomes 31.
TEST(BandMason, ColumnRoundsHalvesToEvenAndStaysInBounds) {
    struct Case { int applied; float shift; int column; };
    const Case cases[] = {{0, 0.5f, 18}, {1, 0.5f, 20}, {-11, 0.2f, 7}, {-14, 0, 5}, {14, 0, 31}};
    for (const Case& c : cases) {
        LevelData L = BossLevel({Mod::Mason});
        AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
        auto b = Arrived(std::move(L));
        b->boss.bossApplied = c.applied;
        b->boss.bossShift = c.shift;
        BattleRules::Mason(*b, 0.01f, 1);
        // The wall runs from four columns left of the middle to three right of it, so both ends
        // and the first cell beyond the right end pin down the column.
        EXPECT_EQ(b->L.KindAt(c.column + 3, BandRow - 1), CellKind::Data) << c.applied << " " << c.shift;
        EXPECT_EQ(b->L.KindAt(c.column + 4, BandRow - 1), CellKind::Empty);
        EXPECT_EQ(b->L.KindAt(c.column - 4, BandRow - 1), CellKind::Data);
    }
}

TEST(BandMason, StopsWhenTheColumnIsFilledDownToTheTurret) {
    LevelData L = BossLevel({Mod::Mason});
    AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
    // Only the middle column is filled. It alone decides the row, so no wall is laid although the
    // columns beside it have room.
    for (int r = 2; r < BandRow; r++) PutData(L, 18, r, 5);
    auto b = MakeBattle(std::move(L), 1);  // row 1's bottom at y 2, below the turret's base
    b->boss.bossHover = true;
    BattleRules::BossArrive(*b);
    const int before = b->remaining;
    BattleRules::Mason(*b, 0.01f, 1);
    EXPECT_EQ(b->remaining, before);
    EXPECT_EQ(CountFx(*b, FxType::Warn), 0);
    EXPECT_EQ(b->L.KindAt(17, 1), CellKind::Empty);
}

TEST(BandBlink, GoesOutThenJumpsAndBouncesAtTheBandLimit) {
    for (int seed = 0; seed < 6; seed++) {
        LevelData L = BossLevel({Mod::Blink});
        L.level = 1 + seed;
        AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
        auto b = Arrived(std::move(L));

        // The step brings blinkT to 3.2, where the band goes out but does not jump yet.
        b->boss.blinkT = 3.15f;
        BattleRules::Blink(*b, 0.05f);
        ASSERT_TRUE(b->boss.bossBlink);
        EXPECT_EQ(CountFx(*b, FxType::Swap), 1);
        EXPECT_FALSE(BattleRules::Damage(*b, 17, 33, 10)) << "the blinking band cannot be hit";
        EXPECT_FLOAT_EQ(b->boss.core->hp, 100);

        // Predict the jump from the same draws, then start one column short of the limit in
        // the jump's direction so the second step bounces.
        Random copy = b->rng;
        // The draws must come in the same order as in Blink, distance first and then direction;
        // swapping them there would break this prediction.
        const int k = 4 + copy.Next(6);
        const int dir = copy.Next(2) == 1 ? -1 : 1;
        const int span = b->L.bossSpan;
        for (int i = 0; i < span - 1; i++) ASSERT_TRUE(BattleRules::ShiftBoss(*b, dir));

        b->boss.blinkT = 4.96f;
        // Cleared so that the count below sees only the effect of the jump, not the one from going
        // out.
        b->fx.clear();
        BattleRules::Blink(*b, 0.05f);
        EXPECT_FALSE(b->boss.bossBlink);
        EXPECT_FLOAT_EQ(b->boss.blinkT, 0);
        // From span - 1 the first step reaches the limit and the other k - 1 steps go back. With a
        // span of 11 and k = 4 the band ends 8 columns out.
        EXPECT_EQ(b->boss.bossApplied, dir * (span - k + 1)) << "k " << k << " dir " << dir;
        // bossX has to follow the jump, or the patrol would carry on from the old column.
        EXPECT_FLOAT_EQ(b->boss.bossX, static_cast<float>(b->boss.bossApplied));
        EXPECT_FLOAT_EQ(b->boss.bossShift, 0);
        EXPECT_EQ(CountFx(*b, FxType::Swap), 1);
        EXPECT_EQ(b->boss.volley, 3) << "three spike volleys";
        EXPECT_EQ(b->boss.core->x, 17 + b->boss.bossApplied);
        EXPECT_EQ(b->remaining, Occupied(*b));
    }
}

TEST(BandBlink, PatrolPausesWhileBlinking) {
    LevelData L = BossLevel({Mod::Blink | Mod::Patrol});
    AddSlab(L, 17, 33, 2, 2, CellKind::Core, 100);
    auto b = Arrived(std::move(L));
    b->boss.bossBlink = true;
    // Well inside the dark phase: 3.55 after the update is too early for the jump, which would
    // itself change bossX. Any movement seen here would come from the patrol.
    b->boss.blinkT = 3.5f;
    BattleRules::BossUpdate(*b, 0.05f);
    EXPECT_FLOAT_EQ(b->boss.bossX, 0);
}

}  // namespace
}  // namespace lumo
