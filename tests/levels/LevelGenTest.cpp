/*
 * Checks the level generator from its small formulas up to whole levels. Early tests cover the
 * number rules and the grid builder; later ones generate complete levels and read walls, gates and
 * bosses back from the grid, which is 36 columns wide with row 0 at the bottom and the boss on
 * top. Cells of gates, cores and generators refer by id to a slab that holds their shared health.
 * The last group fills in a GenSpec by hand to reach inputs and mutators that the campaign tests
 * don't set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "levels/BossDefs.h"
#include "levels/LevelGen.h"
#include "levels/LevelTestUtil.h"
#include "shared/Log.h"

namespace lumo {
namespace {

using test::CountKind;
using test::Segment;
using test::SegmentString;
using test::Segments;

// Keeps the order of Segments, from the lowest wall up, so back() is the wall nearest the boss.
std::vector<Segment> Walls(const LevelData& ld) {
    std::vector<Segment> walls;
    for (const Segment& s : Segments(ld))
        if (s.type == 'W') walls.push_back(s);
    return walls;
}

// Works the wall count out again, apart from the generator. Level 3 is in chapter 0 and gives 0 +
// 1 + 5 = 6; level 49 is in chapter 9 and gives 3 + 1 + 5 = 9, cut to 8. Every fifth level has
// three walls.
int ExpectedWalls(int level) {
    const int c = LevelGen::Chapter(level);
    return level % 5 == 0 ? 3 : std::min(c / 3 + ((level - 1) % 5) / 2 + 5, 8);
}

// ---- Level parameters ----

TEST(LevelParameters, StartHpExamplesAndClamp) {
    EXPECT_FLOAT_EQ(LevelGen::StartHp(1), 1.2f);
    EXPECT_FLOAT_EQ(LevelGen::StartHp(11), 4.08f);
    EXPECT_FLOAT_EQ(LevelGen::StartHp(100), 16.632f);
    // Levels outside 1 to 100 take the value of the nearest end, so exact equality is right here;
    // the examples above allow for float rounding.
    EXPECT_EQ(LevelGen::StartHp(0), LevelGen::StartHp(1));
    EXPECT_EQ(LevelGen::StartHp(-50), LevelGen::StartHp(1));
    EXPECT_EQ(LevelGen::StartHp(500), LevelGen::StartHp(100));
}

TEST(LevelParameters, ChaptersBossesAndNames) {
    struct Case { int level; int chapter; bool boss; const char* name; const char* sector; };
    // A chapter is five levels long and its fifth has the big boss. From chapter 10 the names come
    // round again with ELITE or MK-II added: level 55 has the boss of level 5. The last two cases
    // lie outside the campaign and take the names of its two ends, yet level 0 still counts as a
    // boss level.
    const Case cases[] = {
        {1, 0, false, "SENTINEL", "LUMO SLUMS"},
        {3, 0, false, "ROTOR", "LUMO SLUMS"},
        {5, 0, true, "ICE GUARDIAN", "LUMO SLUMS"},
        {6, 1, false, "CARRIER", "SCRAP HARBOR"},
        {15, 2, true, "HYDRA", "DATA FORTRESS"},
        {50, 9, true, "ARCHITECT", "CORE NEXUS"},
        {51, 10, false, "ELITE SENTINEL", "SKYLINE RUINS"},
        {55, 10, true, "ICE GUARDIAN MK-II", "SKYLINE RUINS"},
        {99, 19, false, "ELITE ROTOR", "OMEGA CORE"},
        {100, 19, true, "ARCHITECT MK-II", "OMEGA CORE"},
        {0, 0, true, "ICE GUARDIAN", "LUMO SLUMS"},
        {1000, 19, true, "ARCHITECT MK-II", "OMEGA CORE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(LevelGen::Chapter(c.level), c.chapter);
        EXPECT_EQ(LevelGen::IsBoss(c.level), c.boss);
        EXPECT_EQ(LevelGen::BossName(c.level), c.name);
        EXPECT_EQ(LevelGen::ChapterOf(c.level), c.sector);
    }
    // Below level 1 the mini-boss index would go negative.
    for (int level = -7; level <= 0; level++) EXPECT_FALSE(LevelGen::DefFor(level).half.empty());
}

TEST(LevelParameters, Round1HalvesToEvenInDouble) {
    struct Case { float in, out; };
    // The rule is to multiply by ten in double and round a tie to the even digit: 2.25 becomes
    // 22.5, then 22, so 2.2. 0.05f is stored slightly above its tie and therefore goes up to 0.1.
    const Case cases[] = {
        {2.25f, 2.2f},    // exact tie: down to the even digit
        {0.45f, 0.4f},    // the float lies just below the tie
        {2.35f, 2.3f},    // just below too, though 2.35f * 10 in float is exactly 23.5
        {1.5024f, 1.5f},  {-2.25f, -2.2f}, {0.05f, 0.1f}, {7.0f, 7.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(LevelGen::Round1(c.in), c.out) << c.in;
}

TEST(LevelParameters, TintForTierBounds) {
    struct Case { float hp, startHp; uint8_t tint; };
    // Health is divided by S / 2.4, but by no less than 1. With S = 4.8 the divisor is 2, so 6
    // gives exactly 3 and is already Green, while 5.99 gives 2.995 and stays Cyan. The tiers thus
    // grow with the level's starting health.
    const Case cases[] = {
        {3, 1.2f, LevelGen::Green},      // ratio exactly 3: bounds are exclusive
        {2.99f, 1.2f, LevelGen::Cyan},
        {3, 2.0f, LevelGen::Green},      // S below 2.4 divides by 1
        {6, 4.8f, LevelGen::Green},      // base 2
        {5.99f, 4.8f, LevelGen::Cyan},
        {9, 4.8f, LevelGen::Yellow},     // ratio 4.5
        {17.99f, 1, LevelGen::Purple},
        {18, 1, LevelGen::Red},
        {1e30f, 1, LevelGen::Red},
        {0, 1, LevelGen::Cyan},
    };
    for (const Case& c : cases) EXPECT_EQ(LevelGen::TintFor(c.hp, c.startHp), c.tint) << c.hp << " / " << c.startHp;
}

// The ten gates have ten different tints, but walls, armour, eggs and generators use some of them
// too, so a tint alone doesn't tell what kind a cell is.
TEST(LevelParameters, GateTints) {
    EXPECT_EQ(LevelGen::GateTint(GateType::Multi), LevelGen::Yellow);
    EXPECT_EQ(LevelGen::GateTint(GateType::Rapid), LevelGen::Green);
    EXPECT_EQ(LevelGen::GateTint(GateType::Lightning), LevelGen::Cyan);
    EXPECT_EQ(LevelGen::GateTint(GateType::Laser), LevelGen::Purple);
    EXPECT_EQ(LevelGen::GateTint(GateType::Missile), LevelGen::Orange);
    EXPECT_EQ(LevelGen::GateTint(GateType::Pierce), LevelGen::Magenta);
    EXPECT_EQ(LevelGen::GateTint(GateType::Shield), LevelGen::Blue);
    EXPECT_EQ(LevelGen::GateTint(GateType::Shrapnel), LevelGen::Steel);
    EXPECT_EQ(LevelGen::GateTint(GateType::Wingman), LevelGen::Gold);
    EXPECT_EQ(LevelGen::GateTint(GateType::Plasma), LevelGen::Teal);
}

// ---- Builder ----

TEST(LevelBuilder, EditsOutsideTheGridChangeNothing) {
    LevelGen::Builder b;
    // Slab 0 is a dead placeholder. It lets id 0 in a cell mean that the cell belongs to no slab.
    ASSERT_EQ(b.slabs.size(), 1u);
    EXPECT_FALSE(b.slabs[0].alive);
    b.Set(-1, 0, CellKind::Data, 1, 0, 0);
    // Columns run from 0 to 35, so 36 is the first one past the right edge.
    b.Set(36, 0, CellKind::Data, 1, 0, 0);
    b.Set(0, -1, CellKind::Data, 1, 0, 0);
    EXPECT_EQ(b.Top(), 0);
    // The fill covers columns -2 to 1. The two outside are dropped and the two inside are still
    // written.
    b.Fill(-2, 0, 4, 1, CellKind::Armor, 5, LevelGen::Steel);  // straddles the left edge
    ASSERT_EQ(b.Top(), 1);
    EXPECT_EQ(b.Get(0, 0), CellKind::Armor);
    EXPECT_EQ(b.Get(1, 0), CellKind::Armor);
    EXPECT_EQ(b.Get(2, 0), CellKind::Empty);
    // Reading outside the grid, or above its top row, gives Empty instead of failing. (0, 1) is
    // such a row, since only row 0 exists.
    for (auto [x, y] : {std::pair{-1, 0}, {36, 0}, {0, -1}, {0, 1}, {1000, 1000}})
        EXPECT_EQ(b.Get(x, y), CellKind::Empty) << x << "," << y;
}

TEST(LevelBuilder, SetAboveTopGrowsZeroedRows) {
    LevelGen::Builder b;
    b.Set(3, 4, CellKind::Bomb, 1, LevelGen::Red, 0);
    // Top is one more than the highest row, so writing to row 4 makes five rows.
    ASSERT_EQ(b.Top(), 5);
    // The per-cell arrays must grow together, because one row and column index is used for all of
    // them.
    EXPECT_EQ(b.hp.size(), 5u);
    EXPECT_EQ(b.tint.size(), 5u);
    EXPECT_EQ(b.slab.size(), 5u);
    EXPECT_EQ(b.Get(3, 4), CellKind::Bomb);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 36; c++) {
            EXPECT_EQ(b.kind[r][c], CellKind::Empty);
            EXPECT_EQ(b.hp[r][c], 0.0f);
        }
}

TEST(LevelBuilder, GroupCreatesALiveSlabWithItsIndexAsId) {
    LevelGen::Builder b;
    // Columns 19 to 35 and rows 2 to 6 are covered, which makes the top 7. The slab carries the
    // 9.6 health and each cell only 1, so damage has to be counted on the slab.
    const Slab& g = b.Group(19, 2, 17, 5, CellKind::Gate, GateType::Laser, 9.6f, LevelGen::Purple);
    EXPECT_EQ(g.id, 1);
    EXPECT_TRUE(g.alive);
    EXPECT_EQ(g.hp, 9.6f);
    EXPECT_EQ(g.maxHp, 9.6f);
    EXPECT_EQ(b.Top(), 7);
    EXPECT_EQ(b.slab[2][19], 1);
    EXPECT_EQ(b.slab[6][35], 1);
    EXPECT_EQ(b.hp[4][20], 1.0f);
    EXPECT_EQ(b.slab[2][18], 0);
    // Everything about g is checked before this call, and the first slab is read by index
    // afterwards, so nothing here depends on a reference surviving the growth of the list.
    const Slab& h = b.Group(0, 0, 2, 2, CellKind::Core, GateType::Multi, 3, LevelGen::Red);
    EXPECT_EQ(h.id, 2);
    EXPECT_EQ(b.slabs[1].id, 1);  // earlier slabs stay where they were
}

// ---- Level 1 ----

class LevelOne : public ::testing::Test {
protected:
    // Each test gets a freshly generated level. The walls are derived from ld, so ld has to be
    // filled first.
    void SetUp() override {
        ld = LevelGen::Generate(1);
        walls = Walls(ld);
    }
    LevelData ld;
    std::vector<Segment> walls;
};

TEST_F(LevelOne, Settings) {
    EXPECT_EQ(ld.level, 1);
    EXPECT_EQ(ld.chapter, 0);
    EXPECT_EQ(ld.startHp, 1.2f);
    EXPECT_EQ(ld.speed, 2.3f);
    EXPECT_EQ(ld.meteor, 0.0f);
    EXPECT_FALSE(ld.big);
    // Here boss is set although IsBoss(1) is false: the level does end with a boss, and big tells
    // whether it is a large one.
    EXPECT_TRUE(ld.boss);
    EXPECT_EQ(ld.wave, 0);
    EXPECT_EQ(ld.mut, Mutator::None);
    EXPECT_EQ(ld.title, "SENTINEL");
    EXPECT_EQ(ld.def.name, BossDefs::Mini[0].name);
}

TEST_F(LevelOne, GateRowsAndWallsAlternateAsTaught) {
    EXPECT_EQ(SegmentString(ld), "GWGWWGWW");
    const GateType expected[3][2] = {{GateType::Multi, GateType::Rapid},
                                     {GateType::Lightning, GateType::Multi},
                                     {GateType::Laser, GateType::Rapid}};
    int row = 0;
    for (int i = 0; i < 3; i++) {
        // With slab 0 as placeholder and two gates to a row, row i owns slabs 1 + 2i and 2 + 2i;
        // the third row has 5 and 6.
        const Slab& left = ld.slabs[1 + 2 * i];
        const Slab& right = ld.slabs[2 + 2 * i];
        EXPECT_EQ(left.gate, expected[i][0]) << "gate row " << i;
        EXPECT_EQ(right.gate, expected[i][1]) << "gate row " << i;
        EXPECT_EQ(left.x, 0);
        EXPECT_EQ(right.x, 19);
        EXPECT_EQ(left.w, 17);
        EXPECT_EQ(left.h, 5);
        // Gate health grows by row: 1.2 * 16 * 0.5 = 9.6, then 16.8, then 24.
        EXPECT_FLOAT_EQ(left.maxHp, 1.2f * static_cast<float>(i * 12 + 16) * 0.5f);
        EXPECT_EQ(ld.tint[LevelData::Index(0, left.y)], LevelGen::GateTint(left.gate));
        // The left gate ends at column 16 and the right one starts at 19, so columns 17 and 18 are
        // an open gap.
        EXPECT_EQ(ld.KindAt(17, left.y), CellKind::Empty);
        EXPECT_GE(left.y, row);
        row = left.y;
    }
}

TEST_F(LevelOne, WallPatternsHpAndTint) {
    ASSERT_EQ(walls.size(), 5u);
    // Each wall adds 0.3, a quarter of the level's starting health. Even the last value, 2.4, is
    // below 3, which is why every plain cell is Cyan.
    const float hp[5] = {1.2f, 1.5f, 1.8f, 2.1f, 2.4f};
    const bool checker[5] = {false, true, false, false, false};
    for (size_t w = 0; w < walls.size(); w++) {
        SCOPED_TRACE("wall " + std::to_string(w));
        const Segment& s = walls[w];
        for (int r = s.y0; r <= s.y1; r++)
            for (int c = 0; c < 36; c++) {
                const int i = LevelData::Index(c, r);
                if (ld.kind[i] == CellKind::Data) {
                    EXPECT_EQ(ld.hp[i], hp[w]);
                    EXPECT_EQ(ld.tint[i], LevelGen::Cyan);
                }
            }
        if (checker[w]) {
            // The pattern is made of 4 x 4 squares. Column 0 is filled in the lowest row and
            // column 4 is not; four rows higher column 4 is filled.
            EXPECT_EQ(s.y1 - s.y0 + 1, 12);
            EXPECT_NE(ld.KindAt(0, s.y0), CellKind::Empty);
            EXPECT_EQ(ld.KindAt(4, s.y0), CellKind::Empty);
            EXPECT_NE(ld.KindAt(4, s.y0 + 4), CellKind::Empty);
        } else {
            // The other walls have no holes. They may hold special cells such as eggs, so the
            // check is for anything but Empty.
            for (int r = s.y0; r <= s.y1; r++)
                for (int c = 0; c < 36; c++) ASSERT_NE(ld.KindAt(c, r), CellKind::Empty) << c << "," << r;
        }
    }
    EXPECT_EQ(CountKind(ld, CellKind::Bomb), 0);
}

TEST_F(LevelOne, FirstTwoWallsAlwaysGetAnEgg) {
    ASSERT_GE(walls.size(), 2u);
    // An egg has one and a half times the health of its wall's plain cells, rounded to one
    // decimal.
    const float eggHp[2] = {1.8f, 2.2f};  // 1.5 x 1.5 = 2.25 rounds to the even 2.2
    for (int w = 0; w < 2; w++) {
        int eggs = 0;
        for (int r = walls[w].y0; r <= walls[w].y1; r++)
            for (int c = 0; c < 36; c++) {
                const int i = LevelData::Index(c, r);
                if (ld.kind[i] != CellKind::Egg) continue;
                eggs++;
                EXPECT_EQ(ld.hp[i], eggHp[w]);
                EXPECT_EQ(ld.tint[i], LevelGen::Gold);
            }
        EXPECT_EQ(eggs, 1) << "wall " << w;
    }
}

TEST_F(LevelOne, BossStandsFourteenRowsAboveTheLastWall) {
    // y1 is the wall's last row, so + 1 moves past it; 8 and 6 are the rows left free before the
    // boss.
    EXPECT_EQ(ld.bossRow, walls.back().y1 + 1 + 8 + 6);
    EXPECT_EQ(ld.bossH, 6);
    // The span is the margin on each side: a 14-column boss centred in 36 columns leaves 11.
    EXPECT_EQ(ld.bossSpan, 11);
    EXPECT_EQ(ld.rows, ld.bossRow + ld.bossH);
    int cores = 0;
    for (const Slab& s : ld.slabs)
        if (s.kind == CellKind::Core) {
            cores++;
            EXPECT_EQ(s.key, u'C');
            // The eight core cells share one slab, whose health is 230 * 1.2 = 276.
            EXPECT_FLOAT_EQ(s.maxHp, 230.0f * 1.2f);
        }
    EXPECT_EQ(cores, 1);
    EXPECT_EQ(CountKind(ld, CellKind::Core), 8);
    const float shell = LevelGen::Round1(2.5f * 1.2f);
    for (int i = 0; i < ld.CellCount(); i++)
        if (ld.kind[i] == CellKind::Shell) { EXPECT_EQ(ld.hp[i], shell); }
}

// ---- Every campaign level ----

TEST(CampaignLevels, SegmentOrderWallCountAndLimits) {
    // The wall count is the index. Levels without a big boss have at least five walls, so the
    // first five entries are unused. After the opening wall, a gate row comes before each pair of
    // walls, and a leftover wall gets a gate row of its own.
    const std::string byWalls[9] = {"", "", "", "", "", "GWGWWGWW", "GWGWWGWWGW", "GWGWWGWWGWW", "GWGWWGWWGWWGW"};
    bool saw6 = false, saw8 = false;
    for (int level = 1; level <= 100; level++) {
        SCOPED_TRACE(level);
        const LevelData ld = LevelGen::Generate(level);
        const std::string seq = SegmentString(ld);
        const int walls = static_cast<int>(std::count(seq.begin(), seq.end(), 'W'));
        EXPECT_EQ(walls, ExpectedWalls(level));
        EXPECT_LE(walls, 8);
        EXPECT_LE(seq.size(), 25u);
        if (level % 5 == 0) EXPECT_EQ(seq, "GWGWGW");
        else EXPECT_EQ(seq, byWalls[walls]);
        // These flags prove that the six- and eight-wall patterns did occur among the hundred
        // levels.
        saw6 = saw6 || (level % 5 != 0 && walls == 6);
        saw8 = saw8 || (level % 5 != 0 && walls == 8);
        EXPECT_EQ(seq.back(), 'W');
    }
    EXPECT_TRUE(saw6);
    EXPECT_TRUE(saw8);
}

TEST(CampaignLevels, GridAndSlabsAreConsistent) {
    for (int level = 1; level <= 100; level++) {
        SCOPED_TRACE(level);
        const LevelData ld = LevelGen::Generate(level);
        // This has to hold before the loops below, which use one cell index for all four arrays.
        ASSERT_EQ(ld.kind.size(), static_cast<size_t>(ld.rows) * 36);
        ASSERT_EQ(ld.hp.size(), ld.kind.size());
        ASSERT_EQ(ld.tint.size(), ld.kind.size());
        ASSERT_EQ(ld.slab.size(), ld.kind.size());
        EXPECT_EQ(ld.rows, ld.bossRow + ld.bossH);
        ASSERT_FALSE(ld.slabs.empty());
        EXPECT_FALSE(ld.slabs[0].alive);
        for (size_t i = 1; i < ld.slabs.size(); i++) {
            // A cell's id is used directly as an index into slabs, so the ids must match the
            // positions without a gap.
            EXPECT_EQ(ld.slabs[i].id, static_cast<int>(i));
            EXPECT_TRUE(ld.slabs[i].alive);
        }
        int total = 0;
        for (int i = 0; i < ld.CellCount(); i++) {
            const CellKind k = ld.kind[i];
            // Gates are left out of the total, while the cells of a boss are included.
            if (k != CellKind::Empty && k != CellKind::Gate) total++;
            const uint16_t id = ld.slab[i];
            ASSERT_LT(id, ld.slabs.size());
            // These three kinds take their health from a slab, so they need an id other than 0,
            // and their own health is a fixed 1.
            if (k == CellKind::Gate || k == CellKind::Core || k == CellKind::Generator) {
                ASSERT_NE(id, 0) << "cell " << i;
                EXPECT_EQ(ld.slabs[id].kind, k);
                EXPECT_EQ(ld.hp[i], 1.0f);
            } else if (id != 0) {
                EXPECT_EQ(ld.slabs[id].kind, CellKind::Generator) << "a linked cell is shielded by a generator";
            }
            if (k == CellKind::Empty) { EXPECT_EQ(id, 0); }
        }
        EXPECT_EQ(ld.totalCells, total);
        EXPECT_EQ(CountKind(ld, CellKind::Core, 0, ld.bossRow - 1), 0);
    }
}

TEST(CampaignLevels, SameLevelTwiceIsIdentical) {
    for (int level = 1; level <= 100; level++) {
        SCOPED_TRACE(level);
        const LevelData a = LevelGen::Generate(level);
        const LevelData b = LevelGen::Generate(level);
        ASSERT_EQ(a.rows, b.rows);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.hp, b.hp);
        EXPECT_EQ(a.tint, b.tint);
        EXPECT_EQ(a.slab, b.slab);
        EXPECT_EQ(a.totalCells, b.totalCells);
        EXPECT_EQ(a.bossRow, b.bossRow);
        ASSERT_EQ(a.slabs.size(), b.slabs.size());
        // Slabs are compared field by field, floats included, because repeated runs must agree
        // exactly and not just closely.
        for (size_t i = 0; i < a.slabs.size(); i++) {
            const Slab &x = a.slabs[i], &y = b.slabs[i];
            EXPECT_TRUE(x.id == y.id && x.x == y.x && x.y == y.y && x.w == y.w && x.h == y.h && x.kind == y.kind &&
                        x.gate == y.gate && x.hp == y.hp && x.maxHp == y.maxHp && x.alive == y.alive &&
                        x.key == y.key)
                << "slab " << i;
        }
    }
}

// Recorded from this generator; any change to a draw, a formula or the float order changes it,
// and every compiler and build type must agree on it.
TEST(CampaignLevels, AllLevelsMatchTheRecordedFingerprint) {
    uint64_t h = 0;
    for (int level = 1; level <= 100; level++) h = h * 31 + test::Fingerprint(LevelGen::Generate(level));
    EXPECT_EQ(h, 0x4664f188c79ffaacull) << std::hex << h;
}

TEST(CampaignLevels, FirstGateRowIntroducesNewGates) {
    struct Case { int level; GateType right; };
    for (const Case& c : {Case{4, GateType::Shrapnel}, Case{7, GateType::Wingman}, Case{11, GateType::Plasma}}) {
        const LevelData ld = LevelGen::Generate(c.level);
        // Slabs 1 and 2 are the left and right gate of the lowest row, the first one a player
        // meets. The familiar Multi gate is on the left and the new one on the right.
        EXPECT_EQ(ld.slabs[1].gate, GateType::Multi) << c.level;
        EXPECT_EQ(ld.slabs[2].gate, c.right) << c.level;
    }
}

TEST(CampaignLevels, GatePairsNeverRepeatAGate) {
    for (int level = 1; level <= 100; level++) {
        const LevelData ld = LevelGen::Generate(level);
        // Walks the pairs 1-2, 3-4 and so on, and stops at the first slab that isn't a gate, so it
        // compares the run of gates at the start of the list.
        for (size_t i = 1; i + 1 < ld.slabs.size(); i += 2) {
            if (ld.slabs[i].kind != CellKind::Gate) break;
            EXPECT_NE(ld.slabs[i].gate, ld.slabs[i + 1].gate) << "level " << level << " slab " << i;
        }
    }
}

TEST(CampaignLevels, EarlyLevelsHaveNoBombs) {
    for (int level : {1, 2}) EXPECT_EQ(CountKind(LevelGen::Generate(level), CellKind::Bomb), 0) << level;
}

TEST(CampaignLevels, MeteorIntervals) {
    struct Case { int level; float meteor; };
    // The interval doesn't change steadily with the level: chapter 7 has 5.5 and chapter 17 has
    // 4.5, while the chapters sampled after each of them are back at 9.
    const Case cases[] = {{1, 0}, {31, 0}, {36, 5.5f}, {40, 5.5f}, {41, 9}, {46, 9}, {51, 9}, {86, 4.5f}, {91, 9}};
    for (const Case& c : cases) EXPECT_EQ(LevelGen::Generate(c.level).meteor, c.meteor) << c.level;
}

// Level 21 opens the generator chapter: every wall gets a generator in the gap below it.
TEST(CampaignLevels, GeneratorShieldsEveryPlainCellOfItsWall) {
    const LevelData ld = LevelGen::Generate(21);
    const std::vector<Segment> walls = Walls(ld);
    ASSERT_FALSE(walls.empty());
    for (const Segment& w : walls) {
        SCOPED_TRACE("wall at " + std::to_string(w.y0));
        int id = -1;
        float minHp = 1e30f;
        for (int r = w.y0; r <= w.y1; r++)
            for (int c = 0; c < 36; c++) {
                const int i = LevelData::Index(c, r);
                if (ld.kind[i] != CellKind::Data) continue;
                // The first plain cell sets the id that all the others in this wall must share.
                if (id < 0) id = ld.slab[i];
                EXPECT_EQ(ld.slab[i], id);
                minHp = std::min(minHp, ld.hp[i]);
            }
        // Fails when no plain cell was found, where id is still -1, and when the cells are
        // unshielded, where it is 0. Both must stop here, before id is used as an index.
        ASSERT_GT(id, 0);
        const Slab& g = ld.slabs[id];
        EXPECT_EQ(g.kind, CellKind::Generator);
        // The generator is two rows high, so starting three rows below the wall leaves one free
        // row between them.
        EXPECT_EQ(g.y, w.y0 - 3);
        EXPECT_EQ(g.w, 3);
        EXPECT_EQ(g.h, 2);
        // Its health is seven times that of the weakest plain cell in the wall.
        EXPECT_EQ(g.maxHp, minHp * 7);
        for (int r = g.y; r < g.y + 2; r++)
            for (int c = g.x; c < g.x + 3; c++) {
                EXPECT_EQ(ld.KindAt(c, r), CellKind::Generator);
                EXPECT_EQ(ld.tint[LevelData::Index(c, r)], LevelGen::Blue);
            }
    }
}

// ---- Bosses on the grid ----

struct BossCase {
    int level;
    const char* name;
    int rows;
    int cores;
    int generators;
};

// One test body runs once for each BossCase, so a new boss is covered by adding a line to the list
// of values.
class BossShape : public ::testing::TestWithParam<BossCase> {};

TEST_P(BossShape, RowsCoresAndGenerators) {
    const BossCase& c = GetParam();
    const LevelData ld = LevelGen::Generate(c.level);
    EXPECT_EQ(ld.title, c.name);
    EXPECT_EQ(ld.bossH, c.rows);
    // Big bosses are 26 columns wide and leave 5 on each side; mini-bosses are 14 wide and leave
    // 11.
    EXPECT_EQ(ld.bossSpan, ld.big ? 5 : 11);
    const float S = ld.startHp;
    // The core health is a fixed total for the size of boss, scaled by the level and the boss's
    // own factor, then shared equally: with three cores, each gets a third. The order of the
    // operations matters for exact equality.
    const float coreHp =
        (ld.big ? BossDef::BigCoreHp : BossDef::MiniCoreHp) * S * ld.def.hp / static_cast<float>(c.cores);
    int cores = 0, gens = 0;
    std::set<char16_t> keys;
    for (const Slab& s : ld.slabs) {
        // Gates and wall generators also have slabs, and they sit below the boss row.
        if (s.y < ld.bossRow) continue;
        if (s.kind == CellKind::Core) {
            cores++;
            EXPECT_EQ(s.maxHp, coreHp);
        } else if (s.kind == CellKind::Generator) {
            gens++;
            // Generator health depends on the level alone; it is neither split between generators
            // nor scaled by the boss's factor.
            EXPECT_EQ(s.maxHp, S * 9);
        } else {
            continue;
        }
        // insert reports false for a key already present, so every core and generator of a boss
        // must have its own letter.
        EXPECT_TRUE(keys.insert(s.key).second);
        // The slab's box holds every one of its cells.
        for (int i = 0; i < ld.CellCount(); i++) {
            if (ld.slab[i] != s.id) continue;
            // The grid is stored row by row: cell 75 is column 3 of row 2.
            const int x = i % 36, y = i / 36;
            EXPECT_TRUE(x >= s.x && x < s.x + s.w && y >= s.y && y < s.y + s.h);
        }
    }
    EXPECT_EQ(cores, c.cores);
    EXPECT_EQ(gens, c.generators);
}

// The row counts are those of the boss tables' shapes, so a shape must reach the grid with its
// full height.
INSTANTIATE_TEST_SUITE_P(Bosses, BossShape,
                         ::testing::Values(BossCase{5, "ICE GUARDIAN", 15, 1, 0}, BossCase{15, "HYDRA", 11, 3, 0},
                                           BossCase{50, "ARCHITECT", 14, 3, 3}, BossCase{3, "ROTOR", 8, 1, 0},
                                           BossCase{25, "WARDEN", 12, 1, 3},
                                           BossCase{100, "ARCHITECT MK-II", 14, 3, 3}));

TEST(BossOnGrid, RotorIsACoreInAnOpenFrame) {
    const LevelData ld = LevelGen::Generate(3);
    ASSERT_EQ(ld.title, "ROTOR");
    // Fourth and fifth rows from the top.
    for (int fromTop : {3, 4}) {
        // bossRow is the boss's lowest row, while its shape is written from the top down, so the
        // index is flipped. With eight rows, fromTop 3 is bossRow + 4.
        const int r = ld.bossRow + ld.bossH - 1 - fromTop;
        std::string row;
        // Columns 11 to 24 are the 14 that remain between the margins.
        for (int c = 11; c < 25; c++) row += ld.KindAt(c, r) == CellKind::Shell ? '#' : (ld.KindAt(c, r) == CellKind::Core ? 'C' : '.');
        EXPECT_EQ(row, "##....CC....##");
    }
    int nonEmpty = 0;
    for (int r = ld.bossRow; r < ld.rows; r++)
        for (int c = 0; c < 36; c++) nonEmpty += ld.KindAt(c, r) != CellKind::Empty;
    // Two rows of four shell and two core cells make 12, which proves that the other six rows are
    // empty.
    EXPECT_EQ(nonEmpty, 12);
}

TEST(BossOnGrid, ArmorAndShellHpFollowTheHull) {
    const LevelData ld = LevelGen::Generate(10);  // CRUSHER: armour plates
    ASSERT_EQ(ld.title, "CRUSHER");
    // A big boss's hull starts from 3.0 times the starting health, where the mini-boss of level 1
    // used 2.5. Armour is four times the rounded value, so rounding has to come first.
    const float R = LevelGen::Round1(3.0f * ld.startHp);
    int armor = 0;
    // Starts at the first cell of the boss row, so armour in the walls is not counted.
    for (int i = ld.bossRow * 36; i < ld.CellCount(); i++) {
        if (ld.kind[i] == CellKind::Armor) {
            armor++;
            EXPECT_EQ(ld.hp[i], R * 4);
            EXPECT_EQ(ld.tint[i], LevelGen::Steel);
        }
        if (ld.kind[i] == CellKind::Shell) { EXPECT_EQ(ld.hp[i], R); }
    }
    EXPECT_GT(armor, 0);
}

// ---- Generate(GenSpec) ----

GenSpec SpecFor(int level) {
    // The level number only sets the chapter and starting health. Seed, speed, boss and segment
    // count are fixed, and big and mut keep their defaults, so a test changes just the field it is
    // about.
    GenSpec s;
    s.level = level;
    s.chapter = LevelGen::Chapter(level);
    s.seed = 12345;
    s.segments = 3;
    s.startHp = LevelGen::StartHp(level);
    s.speed = 3;
    s.def = BossDefs::Mini[0];
    return s;
}

TEST(GenerateSpec, GateRowsAddToSegments) {
    // The spec is a named variable because Generate changes it: each gate row adds one to
    // segments. Three walls with two gate rows end as 5. A spec that is used again therefore
    // starts from the raised count.
    GenSpec mini = SpecFor(100);
    mini.segments = 3;
    const LevelData a = LevelGen::Generate(mini);
    EXPECT_EQ(SegmentString(a), "GWGWW");
    EXPECT_EQ(mini.segments, 5);

    GenSpec big = SpecFor(100);
    big.big = true;
    big.segments = 2;
    const LevelData b = LevelGen::Generate(big);
    EXPECT_EQ(SegmentString(b), "GWGW");
    EXPECT_EQ(big.segments, 4);
}

TEST(GenerateSpec, NeverGrowsPastTwentyFiveSegments) {
    struct Case { int segments; const char* seq; };
    // Each gate row raises the count, and generation ends once that reaches 25. Starting from 20,
    // five gate rows are needed, which gives twelve segments; from 23 it takes two, and from 24
    // the first one is enough.
    for (const Case& c : {Case{20, "GWGWWGWWGWWG"}, Case{23, "GWG"}, Case{24, "G"}, Case{1000, "G"}}) {
        SCOPED_TRACE(c.segments);
        GenSpec s = SpecFor(60);
        s.segments = c.segments;
        const LevelData ld = LevelGen::Generate(s);
        const std::string seq = SegmentString(ld);
        EXPECT_EQ(seq, c.seq);
        EXPECT_LE(seq.size(), 25u);
        EXPECT_EQ(seq.back(), 'G');  // the cap stops right after a gate row
        EXPECT_GE(s.segments, 25);
        // The last segment is a gate row here, so the boss position is measured from the start of
        // that row, not from the end of a wall.
        EXPECT_EQ(ld.bossRow, Segments(ld).back().y0 + 12 + 6);
    }
}

TEST(GenerateSpec, NoSegmentsGivesJustTheBoss) {
    GenSpec s = SpecFor(60);
    s.segments = 0;
    const LevelData ld = LevelGen::Generate(s);
    // With nothing below it, the boss still keeps its six free rows.
    EXPECT_EQ(ld.bossRow, 6);
    EXPECT_EQ(ld.rows, 6 + ld.bossH);
    EXPECT_EQ(SegmentString(ld), "");
}

TEST(GenerateSpec, ShapelessBossFallsBackWithALogLine) {
    std::vector<std::string> lines;
    Log::SetCapture([&](LogLevel, const std::string& line) { lines.push_back(line); });
    GenSpec s = SpecFor(60);
    // An empty BossDef has no rows to place, so the first mini-boss takes over, its title
    // included.
    s.def = BossDef{};
    const LevelData ld = LevelGen::Generate(s);
    // The capture writes to the local list, so it is removed before the list goes away.
    Log::SetCapture(nullptr);
    EXPECT_EQ(ld.title, BossDefs::Mini[0].name);
    EXPECT_GT(ld.bossH, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("[LevelGen]", 0), 0u);
}

TEST(GenerateSpec, OutOfRangeInputsAreClampedWithALogLine) {
    int logged = 0;
    Log::SetCapture([&](LogLevel, const std::string& line) { logged += line.rfind("[LevelGen]", 0) == 0; });
    // Level 0 is treated as 1 and 250 as 100. The valid calls on the right log nothing, so these
    // two lines and the chapter below make three entries.
    EXPECT_EQ(LevelGen::Generate(0).kind, LevelGen::Generate(1).kind);
    EXPECT_EQ(LevelGen::Generate(250).kind, LevelGen::Generate(100).kind);
    GenSpec s = SpecFor(60);
    s.chapter = -4;
    EXPECT_EQ(LevelGen::Generate(s).chapter, 0);
    Log::SetCapture(nullptr);
    EXPECT_EQ(logged, 3);
}

TEST(GenerateSpec, WideBossIsClippedToTheGrid) {
    GenSpec s = SpecFor(60);
    s.def = BossDefs::Mini[0];
    // 52 columns centred on 36 lose eight on each side. Of the 25 shell cells in each half 17
    // remain, which makes 34, and the two core cells in the middle fill the rest of the row.
    s.def.half = {std::string(25, '#') + "C"};  // 52 columns
    const LevelData ld = LevelGen::Generate(s);
    EXPECT_EQ(ld.bossH, 1);
    EXPECT_EQ(ld.bossSpan, 0);
    EXPECT_EQ(CountKind(ld, CellKind::Shell, ld.bossRow, ld.bossRow), 34);
    EXPECT_EQ(CountKind(ld, CellKind::Core, ld.bossRow, ld.bossRow), 2);
}

TEST(GenerateSpec, RushSpeedsUpTheLevel) {
    GenSpec s = SpecFor(60);
    s.speed = 3;
    s.mut = Mutator::Rush;
    EXPECT_EQ(LevelGen::Generate(s).speed, 3.75f);
}

TEST(GenerateSpec, ArmoredOnlyRaisesTheArmourShare) {
    int plain = 0, armored = 0;
    for (int seed = 1; seed <= 40; seed++) {
        GenSpec a = SpecFor(60);
        a.seed = seed;
        // The copy is taken before either Generate call, as those change the spec. Both runs thus
        // start out the same except for the mutator.
        GenSpec b = a;
        b.mut = Mutator::Armored;
        plain += CountKind(LevelGen::Generate(a), CellKind::Armor);
        armored += CountKind(LevelGen::Generate(b), CellKind::Armor);
    }
    // The totals over forty seeds are compared, because a single seed could show little or no
    // difference.
    EXPECT_GT(armored, plain);
}

// With every first mechanic forced to Phase, any other mechanic in a wall is a second one.
TEST(GenerateSpec, SecondMechanicOnlyFromChapterTenAndNeverAGenerator) {
    int secondCells = 0;
    for (int chapter : {4, 9, 10, 14, 19}) {
        for (int seed = 1; seed <= 30; seed++) {
            GenSpec s = SpecFor(100);
            // The chapter is set apart from the level, so chapters 4 to 19 can be tried with the
            // same level-100 health.
            s.chapter = chapter;
            s.seed = seed;
            s.mut = Mutator::PhasedWalls;
            const LevelData ld = LevelGen::Generate(s);
            // Rows from the boss upward are left out, since a boss may have generators and other
            // special cells of its own.
            const int below = ld.bossRow - 1;
            EXPECT_EQ(CountKind(ld, CellKind::Generator, 0, below), 0) << "chapter " << chapter << " seed " << seed;
            EXPECT_GT(CountKind(ld, CellKind::Phase, 0, below), 0);
            const int other = CountKind(ld, CellKind::Regen, 0, below) + CountKind(ld, CellKind::Reflect, 0, below) +
                              CountKind(ld, CellKind::Turret, 0, below) + CountKind(ld, CellKind::Fuse, 0, below);
            // Below chapter 10 even one such cell is an error. From chapter 10 a second mechanic
            // depends on the draws, so the cells are added up and just the total must be above
            // zero.
            if (chapter < 10) EXPECT_EQ(other, 0) << "chapter " << chapter << " seed " << seed;
            else secondCells += other;
        }
    }
    EXPECT_GT(secondCells, 0);
}

}  // namespace
}  // namespace lumo
