/*
 * Checks the endless mode's wave generator: equal inputs repeat a wave, and boss size, mutator,
 * health and speed follow from the wave number. Most tests sweep several seeds, since a rule must
 * hold whatever the random draws give. Walls and gate rows are read back from the finished grid as
 * a string of segments, and log lines are captured to prove that bad wave numbers are reported.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <set>
#include <string>

#include "levels/BossDefs.h"
#include "levels/Endless.h"
#include "levels/LevelGen.h"
#include "levels/LevelTestUtil.h"
#include "shared/Log.h"

namespace lumo {
namespace {

using test::SegmentString;

// Takes either boss table, since both only need begin and end. Just the name is compared, which is
// enough to tell which table a wave's title came from.
bool IsIn(const std::string& name, const auto& defs) {
    return std::any_of(defs.begin(), defs.end(), [&](const BossDef& d) { return d.name == name; });
}

TEST(EndlessWaves, SameWaveAndSeedGiveTheSameWave) {
    for (int wave : {1, 5, 12}) {
        const LevelData a = Endless::Generate(wave, 4242);
        const LevelData b = Endless::Generate(wave, 4242);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.hp, b.hp);
        EXPECT_EQ(a.slab, b.slab);
        EXPECT_EQ(a.chapter, b.chapter);
        EXPECT_EQ(a.mut, b.mut);
        EXPECT_EQ(a.title, b.title);
    }
    // A generator that ignored its seed would pass every check above, so two seeds must also
    // differ.
    EXPECT_NE(Endless::Generate(3, 1).kind, Endless::Generate(3, 2).kind);
}

// Recorded from this generator; every compiler and build type must agree on it.
TEST(EndlessWaves, WavesMatchTheRecordedFingerprint) {
    uint64_t h = 0;
    // Multiplying before adding makes the order of the waves count, so swapping two of them
    // changes the result. Unsigned overflow simply wraps, as the language defines.
    for (int wave = 1; wave <= 30; wave++) h = h * 31 + test::Fingerprint(Endless::Generate(wave, 12345));
    EXPECT_EQ(h, 0xf4ffe62b74491c61ull) << std::hex << h;
}

TEST(EndlessWaves, EveryFifthWaveIsABigBossWithTwoWalls) {
    for (int seed : {7, 99}) {
        for (int wave = 1; wave <= 25; wave++) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " wave " + std::to_string(wave));
            const LevelData ld = Endless::Generate(wave, seed);
            const std::string seq = SegmentString(ld);
            const bool big = wave % 5 == 0;
            EXPECT_EQ(ld.big, big);
            // Both kinds have two gate rows; a mini-boss wave gets three walls and a big one two.
            EXPECT_EQ(seq, big ? "GWGW" : "GWGWW");
            if (big) EXPECT_TRUE(IsIn(ld.title, BossDefs::Big)) << ld.title;
            else EXPECT_TRUE(IsIn(ld.title, BossDefs::Mini)) << ld.title;
            // The level stays at 100 however far the run goes; progress is carried by the wave
            // number.
            EXPECT_EQ(ld.level, 100);
            EXPECT_EQ(ld.wave, wave);
            EXPECT_GE(ld.chapter, 0);
            EXPECT_LE(ld.chapter, 19);
        }
    }
}

TEST(EndlessWaves, MutatorsFromWaveTenOnExactlyOne) {
    std::set<int32_t> seen;
    for (int seed = 1; seed <= 12; seed++) {
        for (int wave = 1; wave <= 30; wave++) {
            const auto m = static_cast<uint32_t>(Endless::Generate(wave, seed).mut);
            if (wave < 10) {
                EXPECT_EQ(m, 0u) << "wave " << wave;
            } else {
                // One bit set means exactly one mutator, and the limit of 32 keeps it among the
                // lowest five flags.
                EXPECT_EQ(std::popcount(m), 1) << "wave " << wave;
                EXPECT_LT(m, 32u);
                seen.insert(static_cast<int32_t>(m));
            }
        }
    }
    // Five different single flags below 32 means that each of them turned up.
    EXPECT_EQ(seen.size(), 5u);
}

TEST(EndlessWaves, HpAndSpeedGrowWithTheWave) {
    const float base = LevelGen::StartHp(60);
    for (int wave : {1, 2, 10, 23, 40}) {
        const LevelData ld = Endless::Generate(wave, 5);
        EXPECT_EQ(ld.startHp, ((wave - 1) * 0.08f + 1) * base) << wave;
        // The cap starts to bite at wave 23, where 0.92 + 2.7 = 3.62 becomes 3.6. Rush multiplies
        // after the cap, so a capped wave can still reach 4.5.
        float speed = std::min(wave * 0.04f + 2.7f, 3.6f);
        if (Has(ld.mut, Mutator::Rush)) speed *= 1.25f;
        EXPECT_EQ(ld.speed, speed) << wave;
    }
    EXPECT_EQ(Endless::Generate(1, 5).startHp, base);
}

TEST(EndlessWaves, SeedArithmeticWrapsAndBadWavesFallBack) {
    const int maxSeed = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(Endless::Generate(7, maxSeed).kind, Endless::Generate(7, maxSeed).kind);
    EXPECT_GT(Endless::Generate(7, std::numeric_limits<int32_t>::min()).rows, 0);
    int logged = 0;
    // rfind with position 0 tests for a prefix, and each match adds one to the count.
    Log::SetCapture([&](LogLevel, const std::string& line) { logged += line.rfind("[Endless]", 0) == 0; });
    const LevelData zero = Endless::Generate(0, 3);
    const LevelData negative = Endless::Generate(-4, 3);
    // The capture refers to a local counter, so it must be removed before the test returns.
    Log::SetCapture(nullptr);
    EXPECT_EQ(logged, 2);
    EXPECT_EQ(zero.kind, Endless::Generate(1, 3).kind);
    EXPECT_EQ(negative.wave, 1);
}

TEST(EndlessWaves, PhasedWallsTurnEveryWallToPhase) {
    int phased = 0;
    // The count is tested between seeds, so the search ends with the first seed that brings it to
    // three or more.
    for (int seed = 1; seed <= 40 && phased < 3; seed++)
        for (int wave = 10; wave <= 14; wave++) {
            const LevelData ld = Endless::Generate(wave, seed);
            if (ld.mut != Mutator::PhasedWalls) continue;
            phased++;
            for (const test::Segment& s : test::Segments(ld))
                if (s.type == 'W') {
                    EXPECT_GT(test::CountKind(ld, CellKind::Phase, s.y0, s.y1), 0);
                }
        }
    // Without this, the test would pass even if no wave had drawn the mutator.
    EXPECT_GT(phased, 0);
}

// ---- Mutator names ----

TEST(EndlessMutators, NameIsTheLowestFlagSet) {
    // With several flags set, the lowest bit decides: Rush, FastBoss and DoubleShards together
    // read as DoubleShards. A value with no known flag gives the same empty name as None.
    struct Case { Mutator m; const char* name; };
    const Case cases[] = {
        {Mutator::None, ""},
        {Mutator::DoubleShards, "SHARD STORM"},
        {Mutator::FastBoss, "HUNTER BOSS"},
        {Mutator::PhasedWalls, "GHOST WALLS"},
        {Mutator::Armored, "HEAVY PLATING"},
        {Mutator::Rush, "RUSH"},
        {Mutator::Armored | Mutator::Rush, "HEAVY PLATING"},
        {Mutator::Rush | Mutator::FastBoss | Mutator::DoubleShards, "SHARD STORM"},
        {static_cast<Mutator>(64), ""},  // no known flag
    };
    for (const Case& c : cases) EXPECT_EQ(Endless::MutatorName(c.m), c.name) << static_cast<int>(c.m);
}

}  // namespace
}  // namespace lumo
