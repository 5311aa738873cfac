/*
 * Compares the boss tables with a second copy of their values kept here, then checks the stronger
 * variants against the base entries by applying the strengthening rules again. Phases are sets of
 * Mod flags and are compared as integers. The big bosses' last phase gains two flags when the
 * table is built, so the expected values are adjusted first, and the MK-II checks start from those
 * strengthened phases.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "levels/BossDefs.h"

namespace lumo {
namespace {

// The integer form can be combined with the stored numbers and is printed as a number when a check
// fails.
int32_t V(Mod m) { return static_cast<int32_t>(m); }

std::vector<int32_t> Values(const BossDef& d) {
    std::vector<int32_t> out;
    for (Mod m : d.phases) out.push_back(V(m));
    return out;
}

// The phases as the table stores them, before the last big-boss phase is strengthened.
struct Stored {
    const char* name;
    float speed, hp;
    std::vector<int> volleys;
    std::vector<int32_t> phases;
};

// The order counts: entry i is compared with BossDefs::Big[i], and later tests pick bosses by the
// same positions.
const Stored BigStored[10] = {
    {"ICE GUARDIAN", 2.2f, 0.85f, {0, 1}, {3, 7}},
    {"CRUSHER", 2.6f, 1, {4, 1}, {35, 32897}},
    {"HYDRA", 3, 0.7f, {2, 3}, {4099, 69641}},
    {"MIRROR TWIN", 3.4f, 0.7f, {0, 2, 4}, {2051, 133185}},
    {"WARDEN", 2.8f, 1, {1, 4}, {1027, 33801}},
    {"SWARM QUEEN", 3.2f, 1, {3}, {17, 131089, 81}},
    {"MELTDOWN", 3, 1.3f, {1, 3, 0}, {81929, 16455}},
    {"SIEGE PLATFORM", 5.5f, 1.3f, {4, 2}, {7, 77, 32897}},
    {"PHANTOM", 3.6f, 0.6f, {3, 2}, {8195, 73729, 8261}},
    {"ARCHITECT", 3.4f, 1.6f, {0, 1, 2, 3, 4}, {1031, 163873, 16531}},
};

const Stored MiniStored[5] = {
    {"SENTINEL", 4, 1, {0, 4}, {3, 67}},
    {"CARRIER", 2, 1, {0, 1, 2}, {5, 32773}},
    {"ROTOR", 2.5f, 0.6f, {3}, {515, 131585}},
    {"MASON", 3, 1, {1}, {259, 65793}},
    {"SPLITTER", 3.5f, 1.1f, {2, 0}, {2051, 133125}},
};

const int32_t SpikesEnrage = V(Mod::Spikes) | V(Mod::Enrage);

// A table entry against its stored values; `phases` is what the phases must read as built.
void ExpectStored(const BossDef& d, const Stored& s, const std::vector<int32_t>& phases, size_t width) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(d.name, s.name);
    EXPECT_EQ(d.speed, s.speed);
    EXPECT_EQ(d.hp, s.hp);
    EXPECT_EQ(d.volleys, s.volleys);
    EXPECT_EQ(Values(d), phases);
    // Without this check an empty shape would pass, because the loop below would have no row to
    // measure.
    EXPECT_FALSE(d.half.empty());
    // Rows are stored as left halves, so 13 letters stand for 26 columns on a big boss and 7 for
    // 14 on a mini-boss.
    for (const std::string& row : d.half) EXPECT_EQ(row.size(), width) << row;
}

TEST(BossTable, BigBossesMatchTheStoredValuesWithTheLastPhaseStrengthened) {
    for (int i = 0; i < 10; i++) {
        // This is a copy, so the stored table keeps its values. Flags that a last phase already
        // has are unaffected by the OR.
        std::vector<int32_t> phases = BigStored[i].phases;
        phases.back() |= SpikesEnrage;
        ExpectStored(BossDefs::Big[i], BigStored[i], phases, 13);
    }
}

TEST(BossTable, MiniBossesMatchTheStoredValuesUnchanged) {
    // Mini-bosses get no extra flags, so the stored phases are also the expected ones.
    for (int i = 0; i < 5; i++) ExpectStored(BossDefs::Mini[i], MiniStored[i], MiniStored[i].phases, 7);
}

TEST(BossTable, FinalStrengthensOnlyTheLastPhaseInPlace) {
    std::vector<BossDef> defs(2);
    defs[0].phases = {Mod::Patrol, Mod::Patrol | Mod::Side};
    // defs[1] has no phases: nothing to strengthen, nothing to break.
    const std::span<BossDef> out = BossDefs::Final(defs);
    // The same address and size show that Final returns a view of the caller's array and edits it
    // there, rather than building a new one. The array must therefore outlive the view.
    EXPECT_EQ(out.data(), defs.data());
    EXPECT_EQ(out.size(), 2u);
    EXPECT_EQ(V(defs[0].phases[0]), V(Mod::Patrol));
    EXPECT_EQ(V(defs[0].phases[1]), V(Mod::Patrol | Mod::Side) | SpikesEnrage);
    EXPECT_TRUE(defs[1].phases.empty());
}

// States the hardening rule apart from the table code. Either branch leaves Spikes set, and a
// phase that already has both flags comes out unchanged.
Mod Hardened(Mod p) { return Has(p, Mod::Spikes) ? p | Mod::Side : p | Mod::Spikes; }

TEST(BossTable, MkTwoAddsSideToSpikedPhasesAndSpikesToTheRest) {
    for (int i = 0; i < 10; i++) {
        // Big already holds the strengthened last phase, which has Spikes, so in that phase MK-II
        // can gain only Side.
        const BossDef& base = BossDefs::Big[i];
        const BossDef& mk2 = BossDefs::BigMk2[i];
        SCOPED_TRACE(base.name);
        EXPECT_EQ(mk2.name, base.name + " MK-II");
        // Exact equality needs the same single float multiplication as in the table; another order
        // of operations could round differently.
        EXPECT_EQ(mk2.speed, base.speed * 1.15f);
        EXPECT_EQ(mk2.hp, base.hp);
        EXPECT_EQ(mk2.volleys, base.volleys);
        EXPECT_EQ(mk2.half, base.half);
        // The loop below indexes both lists, so a length mismatch has to stop the test here.
        ASSERT_EQ(mk2.phases.size(), base.phases.size());
        for (size_t p = 0; p < base.phases.size(); p++) {
            EXPECT_EQ(V(mk2.phases[p]), V(Hardened(base.phases[p]))) << "phase " << p;
            EXPECT_TRUE(Has(mk2.phases[p], Mod::Spikes));
        }
    }
    // MELTDOWN's last phase already has Side and Spikes: unchanged.
    EXPECT_EQ(V(BossDefs::BigMk2[6].phases[1]), V(BossDefs::Big[6].phases[1]));
    // SWARM QUEEN's first phase has no spikes: it gains them, not Side.
    EXPECT_EQ(V(BossDefs::BigMk2[5].phases[0]), V(Mod::Patrol | Mod::Drones | Mod::Spikes));
}

TEST(BossTable, MiniEliteIsBuiltOnceAndStronger) {
    const auto& first = BossDefs::MiniElite();
    const auto& second = BossDefs::MiniElite();
    // Equal addresses prove that both calls return the same object, so callers may keep references
    // to its entries.
    EXPECT_EQ(&first, &second);
    for (int i = 0; i < 5; i++) {
        const BossDef& base = BossDefs::Mini[i];
        const BossDef& e = first[i];
        SCOPED_TRACE(base.name);
        EXPECT_EQ(e.name, "ELITE " + base.name);
        EXPECT_EQ(e.speed, base.speed * 1.15f);
        // Elites gain health as well as speed, whereas MK-II bosses keep the base health.
        EXPECT_EQ(e.hp, base.hp * 1.1f);
        EXPECT_EQ(e.volleys, base.volleys);
        EXPECT_EQ(e.half, base.half);
        ASSERT_EQ(e.phases.size(), base.phases.size());
        for (size_t p = 0; p < base.phases.size(); p++) EXPECT_EQ(V(e.phases[p]), V(Hardened(base.phases[p])));
    }
}

// Searches the full-width rows and gathers each wanted letter once, however many cells carry it.
// Letters outside `among` are ignored, so one boss can be searched first for cores and then for
// generators.
std::set<char> Letters(const BossDef& d, const std::string& among) {
    std::set<char> out;
    for (const std::string& row : d.Rows())
        for (char ch : row)
            if (among.find(ch) != std::string::npos) out.insert(ch);
    return out;
}

TEST(BossTable, ShapesCoresAndGenerators) {
    struct Case { const BossDef* def; size_t rows; std::set<char> cores, gens; };
    const Case cases[] = {
        {&BossDefs::Big[0], 15, {'C'}, {}},
        {&BossDefs::Big[2], 11, {'C', 'l', 'r'}, {}},
        {&BossDefs::Big[3], 9, {'l', 'r'}, {}},
        {&BossDefs::Big[4], 12, {'C'}, {'g', 'h', 'i'}},
        {&BossDefs::Big[9], 14, {'C', 'l', 'r'}, {'g', 'h', 'i'}},
        {&BossDefs::Mini[2], 8, {'C'}, {}},
        {&BossDefs::Mini[4], 6, {'l', 'r'}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.def->name);
        EXPECT_EQ(c.def->half.size(), c.rows);
        EXPECT_EQ(Letters(*c.def, "Clr"), c.cores);
        EXPECT_EQ(Letters(*c.def, "ghi"), c.gens);
    }
}

TEST(BossTable, RotorFrameRows) {
    const std::vector<std::string> rows = BossDefs::Mini[2].Rows();
    ASSERT_EQ(rows.size(), 8u);
    for (size_t r = 0; r < rows.size(); r++) {
        // Only the two middle rows are filled, with six cells each; the six empty rows still count
        // towards the boss's height.
        if (r == 3 || r == 4) EXPECT_EQ(rows[r], "##....CC....##");
        else EXPECT_EQ(rows[r], std::string(14, '.')) << "row " << r;
    }
}

}  // namespace
}  // namespace lumo
