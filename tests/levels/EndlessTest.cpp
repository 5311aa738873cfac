#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <set>
#include <string>

#include "battle/Battle.h"
#include "battle/BossDefs.h"
#include "levels/Endless.h"
#include "levels/LevelGen.h"
#include "levels/LevelTestUtil.h"
#include "shared/Log.h"

namespace lumo {
namespace {

using test::SegmentString;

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
    EXPECT_NE(Endless::Generate(3, 1).kind, Endless::Generate(3, 2).kind);
}

// Recorded from this generator; every compiler and build type must agree on it.
TEST(EndlessWaves, WavesMatchTheRecordedFingerprint) {
    uint64_t h = 0;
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
            EXPECT_EQ(seq, big ? "GWGW" : "GWGWW");
            if (big) EXPECT_TRUE(IsIn(ld.title, BossDefs::Big)) << ld.title;
            else EXPECT_TRUE(IsIn(ld.title, BossDefs::Mini)) << ld.title;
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
                EXPECT_EQ(std::popcount(m), 1) << "wave " << wave;
                EXPECT_LT(m, 32u);
                seen.insert(static_cast<int32_t>(m));
            }
        }
    }
    EXPECT_EQ(seen.size(), 5u);
}

TEST(EndlessWaves, HpAndSpeedGrowWithTheWave) {
    const float base = LevelGen::StartHp(60);
    for (int wave : {1, 2, 10, 23, 40}) {
        const LevelData ld = Endless::Generate(wave, 5);
        EXPECT_EQ(ld.startHp, ((wave - 1) * 0.08f + 1) * base) << wave;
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
    Log::SetCapture([&](LogLevel, const std::string& line) { logged += line.rfind("[Endless]", 0) == 0; });
    const LevelData zero = Endless::Generate(0, 3);
    const LevelData negative = Endless::Generate(-4, 3);
    Log::SetCapture(nullptr);
    EXPECT_EQ(logged, 2);
    EXPECT_EQ(zero.kind, Endless::Generate(1, 3).kind);
    EXPECT_EQ(negative.wave, 1);
}

TEST(EndlessWaves, PhasedWallsTurnEveryWallToPhase) {
    int phased = 0;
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
    EXPECT_GT(phased, 0);
}

// ---- Mutator names ----

TEST(EndlessMutators, NameIsTheLowestFlagSet) {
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

// ---- Chips ----

TEST(EndlessChips, OffersThreeDifferentChipsReproducibly) {
    for (int seed = 0; seed < 300; seed++) {
        Random a(seed), b(seed);
        const std::vector<Chip> offer = Endless::Offer(a);
        const std::vector<Chip> again = Endless::Offer(b);
        ASSERT_EQ(offer.size(), 3u);
        std::set<std::string> names;
        for (size_t i = 0; i < 3; i++) {
            names.insert(offer[i].name);
            EXPECT_EQ(offer[i].name, again[i].name);
        }
        EXPECT_EQ(names.size(), 3u) << "seed " << seed;
    }
}

TEST(EndlessChips, OfferTakesFromTheShrinkingList) {
    const int seed = 1234 + 3 * 13;
    Random rng(seed);
    const std::vector<Chip> offer = Endless::Offer(rng);
    Random ref(seed);
    std::vector<std::string> left;
    for (const Chip& c : Endless::Chips) left.push_back(c.name);
    for (int n = 0; n < 3; n++) {
        const int i = ref.Next(static_cast<int>(left.size()));
        EXPECT_EQ(offer[n].name, left[i]);
        left.erase(left.begin() + i);
    }
}

TEST(EndlessChips, TableOrderAndStacking) {
    ASSERT_EQ(Endless::Chips.size(), 15u);
    EXPECT_EQ(Endless::Chips[0].name, "HOT ROUNDS");
    EXPECT_EQ(Endless::Chips[14].name, "FIELD REPAIR");
    EXPECT_EQ(Endless::Chips[14].text, "Repair 8 shield now");
    for (const Chip& c : Endless::Chips) EXPECT_TRUE(static_cast<bool>(c.apply)) << c.name;

    Perks p;
    Endless::Chips[0].apply(p);
    Endless::Chips[0].apply(p);
    EXPECT_EQ(p.dmgMul, 1.2f * 1.2f);
    Endless::Chips[1].apply(p);
    EXPECT_EQ(p.fireMul, 0.89f);
    Endless::Chips[6].apply(p);
    Endless::Chips[6].apply(p);
    EXPECT_EQ(p.chainsAdd, 6);
    Endless::Chips[12].apply(p);
    EXPECT_EQ(p.contactMul, 0.7f);

    const int heal[] = {180, 140, 100, 60, 60};
    Perks q;
    for (int expected : heal) {
        Endless::Chips[3].apply(q);
        EXPECT_EQ(q.healEvery, expected);
    }
}

TEST(EndlessChips, ShieldChipsActOnTheBattleAtOnce) {
    Battle b(Endless::Generate(1, 11), Loadout{});
    b.maxShield = 10;
    b.shield = 3;
    ASSERT_TRUE(static_cast<bool>(Endless::Chips[2].now));
    Endless::Chips[2].now(b);  // ARMOR WEAVE
    EXPECT_EQ(b.maxShield, 14);
    EXPECT_EQ(b.shield, 7);
    Endless::Chips[14].now(b);  // FIELD REPAIR, capped at the maximum
    EXPECT_EQ(b.shield, 14);
    b.shield = 13;
    Endless::Chips[2].now(b);
    EXPECT_EQ(b.maxShield, 18);
    EXPECT_EQ(b.shield, 17);
    int withNow = 0;
    for (const Chip& c : Endless::Chips) withNow += static_cast<bool>(c.now);
    EXPECT_EQ(withNow, 2);
}

}  // namespace
}  // namespace lumo
