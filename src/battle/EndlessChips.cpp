/*
 * Defines the perks a player can pick between endless waves and draws three of them from a random
 * source. A chip changes the run through two callbacks: apply edits the Perks, while now, where
 * set, acts at once on the running battle's carried shield. OfferSeed gives each wave its own
 * seed, so the same run seed and wave lead back to the same seed.
 */
#include "battle/EndlessChips.h"

#include <algorithm>

#include "battle/Battle.h"

namespace lumo::Endless {

// Offer picks by position, so reordering entries changes what a seed offers. Multipliers compound:
// HOT ROUNDS twice gives 1.44. For healEvery 0 means not yet taken, and repeated picks give 180,
// 140, 100, 60, then stay at 60.
const std::array<Chip, 15> Chips = {
    Chip{"HOT ROUNDS", "All damage +20%", [](Perks& p) { p.dmgMul *= 1.2f; }, nullptr},
    Chip{"FEED RAMP", "Fire rate +12%", [](Perks& p) { p.fireMul *= 0.89f; }, nullptr},
    Chip{"ARMOR WEAVE", "Shield +4 and repair 4", [](Perks&) {},
         [](Battle& b) {
             // The cap rises before the repair: 10 of 10 becomes 14 of 14, while the reverse order
             // would clamp the repair away.
             b.carry.maxShield += 4;
             b.carry.shield = std::min(b.carry.maxShield, b.carry.shield + 4);
         }},
    Chip{"SALVAGE NANITES", "Repair 1 shield per 180 blocks",
         [](Perks& p) { p.healEvery = p.healEvery == 0 ? 180 : std::max(60, p.healEvery - 40); }, nullptr},
    Chip{"LONG BURN", "Overdrive lasts 2s longer", [](Perks& p) { p.overdriveAdd += 2; }, nullptr},
    Chip{"COIL TUNING", "Overdrive charges 30% faster", [](Perks& p) { p.chargeMul *= 1.3f; }, nullptr},
    Chip{"ARC FORK", "Lightning jumps 3 more times", [](Perks& p) { p.chainsAdd += 3; }, nullptr},
    Chip{"EXTRA RACK", "+1 missile per salvo", [](Perks& p) { p.missileAdd += 1; }, nullptr},
    Chip{"FOCUS LENS", "Laser burns 30% longer", [](Perks& p) { p.laserMul *= 1.3f; }, nullptr},
    Chip{"TUNGSTEN TIPS", "Bullets pierce 1 more block", [](Perks& p) { p.pierceAdd += 1; }, nullptr},
    Chip{"BOUNTY", "+2 credits per shard shot down", [](Perks& p) { p.shardCoins += 2; }, nullptr},
    Chip{"BIG BANG", "Bomb blasts 40% wider", [](Perks& p) { p.bombMul *= 1.4f; }, nullptr},
    Chip{"REACTIVE PLATING", "Wall hits hurt 30% less", [](Perks& p) { p.contactMul *= 0.7f; }, nullptr},
    Chip{"FLOW STATE", "Combo holds 1s longer", [](Perks& p) { p.comboAdd += 1; }, nullptr},
    Chip{"FIELD REPAIR", "Repair 8 shield now", [](Perks&) {},
         [](Battle& b) { b.carry.shield = std::min(b.carry.maxShield, b.carry.shield + 8); }},
};

std::vector<Chip> Offer(Random& rng) {
    std::vector<Chip> left(Chips.begin(), Chips.end());
    std::vector<Chip> offer;
    offer.reserve(3);
    for (int n = 0; n < 3; n++) {
        const int i = rng.Next(static_cast<int>(left.size()));
        offer.push_back(left[i]);
        // Removing the pick prevents duplicates, so the draws choose from 15, 14 and 13 chips.
        left.erase(left.begin() + i);
    }
    return offer;
}

int32_t OfferSeed(int32_t runSeed, int32_t wave) {
    // Added as unsigned because signed overflow is undefined: seed 2147483647 with wave 1 gives
    // -2147483636.
    return static_cast<int32_t>(static_cast<uint32_t>(runSeed) + static_cast<uint32_t>(wave) * 13u);
}

}  // namespace lumo::Endless
