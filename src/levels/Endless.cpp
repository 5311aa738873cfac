#include "levels/Endless.h"

#include <algorithm>
#include <cstdint>

#include "battle/Battle.h"
#include "battle/BossDefs.h"
#include "levels/GenSpec.h"
#include "levels/LevelGen.h"
#include "shared/Log.h"

namespace lumo::Endless {

const std::array<std::string, 6> MutatorNames = {"", "SHARD STORM", "HUNTER BOSS", "GHOST WALLS", "HEAVY PLATING",
                                                 "RUSH"};

const std::array<Chip, 15> Chips = {
    Chip{"HOT ROUNDS", "All damage +20%", [](Perks& p) { p.dmgMul *= 1.2f; }, nullptr},
    Chip{"FEED RAMP", "Fire rate +12%", [](Perks& p) { p.fireMul *= 0.89f; }, nullptr},
    Chip{"ARMOR WEAVE", "Shield +4 and repair 4", [](Perks&) {},
         [](Battle& b) {
             b.maxShield += 4;
             b.shield = std::min(b.maxShield, b.shield + 4);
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
         [](Battle& b) { b.shield = std::min(b.maxShield, b.shield + 8); }},
};

LevelData Generate(int wave, int runSeed) {
    if (wave < 1) {
        Log::Warning("[Endless] wave " + std::to_string(wave) + " is below 1; playing wave 1");
        wave = 1;
    }
    // The seed arithmetic wraps like 32-bit integers.
    const auto mixed = static_cast<uint32_t>(runSeed) * 31u + static_cast<uint32_t>(wave) * 977u;
    Random rng(static_cast<int32_t>(mixed));
    const int chapter = rng.Next(static_cast<int>(LevelGen::ChapterNames.size()));

    GenSpec spec;
    spec.wave = wave;
    spec.level = 100;  // the full gate pool and none of the early-level rules
    spec.chapter = chapter;
    spec.seed = rng.Next();
    spec.big = wave % 5 == 0;
    spec.segments = spec.big ? 2 : 3;
    spec.startHp = ((wave - 1) * 0.08f + 1) * LevelGen::StartHp(60);
    spec.speed = std::min(wave * 0.04f + 2.7f, 3.6f);
    if (spec.big) spec.def = BossDefs::Big[rng.Next(static_cast<int>(BossDefs::Big.size()))];
    else spec.def = BossDefs::Mini[rng.Next(static_cast<int>(BossDefs::Mini.size()))];
    spec.mut = wave < 10 ? Mutator::None : static_cast<Mutator>(1 << rng.Next(5));
    return LevelGen::Generate(spec);
}

std::vector<Chip> Offer(Random& rng) {
    std::vector<Chip> left(Chips.begin(), Chips.end());
    std::vector<Chip> offer;
    offer.reserve(3);
    for (int n = 0; n < 3; n++) {
        const int i = rng.Next(static_cast<int>(left.size()));
        offer.push_back(left[i]);
        left.erase(left.begin() + i);
    }
    return offer;
}

const std::string& MutatorName(Mutator m) {
    for (int b = 0; b < 5; b++)
        if ((static_cast<int32_t>(m) & (1 << b)) != 0) return MutatorNames[b + 1];
    return MutatorNames[0];
}

}  // namespace lumo::Endless
