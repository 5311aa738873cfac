/*
 * Checks the chips offered between endless waves: how an offer is drawn, what a chip does to the
 * perks or the battle, and how the offer's seed is derived. Offers are compared by running two
 * equally seeded generators side by side, so the number and order of random draws are part of what
 * is tested. Chips are addressed by their index in the table, so reordering that table breaks
 * these tests as well as the offers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/EndlessChips.h"
#include "levels/Endless.h"

namespace lumo {
namespace {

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

// A second generator replays the three draws by hand. The bound shrinks from 15 to 14 to 13, and
// erase keeps the order of the names left, so each index means the same chip on both sides.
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

    // Exact float equality holds because the expected value is built by the same multiplication.
    // Damage compounds to 1.44, while chains add 3 for each pick.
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

    // A fresh set of perks starts at 180 cells per heal, and each further pick takes off 40 until
    // the floor of 60.
    const int heal[] = {180, 140, 100, 60, 60};
    Perks q;
    for (int expected : heal) {
        Endless::Chips[3].apply(q);
        EXPECT_EQ(q.healEvery, expected);
    }
}

TEST(EndlessChips, ShieldChipsActOnTheBattleAtOnce) {
    Battle b(Endless::Generate(1, 11), Loadout{});
    b.carry.maxShield = 10;
    b.carry.shield = 3;
    ASSERT_TRUE(static_cast<bool>(Endless::Chips[2].now));
    Endless::Chips[2].now(b);  // ARMOR WEAVE
    EXPECT_EQ(b.carry.maxShield, 14);
    EXPECT_EQ(b.carry.shield, 7);
    // 7 + 8 would be 15, so the shield stops at 14.
    Endless::Chips[14].now(b);  // FIELD REPAIR, capped at the maximum
    EXPECT_EQ(b.carry.shield, 14);
    b.carry.shield = 13;
    Endless::Chips[2].now(b);
    EXPECT_EQ(b.carry.maxShield, 18);
    EXPECT_EQ(b.carry.shield, 17);
    int withNow = 0;
    for (const Chip& c : Endless::Chips) withNow += static_cast<bool>(c.now);
    EXPECT_EQ(withNow, 2);
}

// The seed is the run seed plus 13 times the wave, modulo 2^32. For 2147483647 and wave 1 the sum
// passes the top of the range and comes out as -2147483636.
TEST(EndlessChips, OfferSeedsWrapAsThirtyTwoBitIntegers) {
    struct Case {
        int32_t runSeed, wave, seed;
    };
    const Case cases[] = {
        {1234, 3, 1234 + 39},
        {-5, 1, 8},
        {2147483647, 1, -2147483636},
        {-2147483647, 100000, -2147483647 + 1300000},
        {2147483600, 100000, static_cast<int32_t>(2147483600u + 1300000u)},
    };
    for (const Case& c : cases) EXPECT_EQ(Endless::OfferSeed(c.runSeed, c.wave), c.seed) << c.runSeed << " " << c.wave;
}

}  // namespace
}  // namespace lumo
