/*
 * Turns a wave number and a run seed into a level by filling a GenSpec for LevelGen. One random
 * sequence, seeded from both numbers, supplies chapter, level seed, boss and mutator in that
 * order, so equal inputs repeat the level and a new draw shifts those after it.
 */
#include "levels/Endless.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "levels/BossDefs.h"
#include "levels/GenSpec.h"
#include "levels/LevelGen.h"
#include "shared/Log.h"
#include "shared/Random.h"

namespace lumo::Endless {

const std::array<std::string, 6> MutatorNames = {"", "SHARD STORM", "HUNTER BOSS", "GHOST WALLS", "HEAVY PLATING",
                                                 "RUSH"};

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
    // Grows by 8% of the base per wave: wave 11 has 1.8 times StartHp(60). Speed stops rising at
    // wave 23.
    spec.startHp = ((wave - 1) * 0.08f + 1) * LevelGen::StartHp(60);
    spec.speed = std::min(wave * 0.04f + 2.7f, 3.6f);
    if (spec.big) spec.def = BossDefs::Big[rng.Next(static_cast<int>(BossDefs::Big.size()))];
    else spec.def = BossDefs::Mini[rng.Next(static_cast<int>(BossDefs::Mini.size()))];
    // From wave 10 on, exactly one of the five mutator bits is set.
    spec.mut = wave < 10 ? Mutator::None : static_cast<Mutator>(1 << rng.Next(5));
    return LevelGen::Generate(spec);
}

const std::string& MutatorName(Mutator m) {
    for (int b = 0; b < 5; b++)
        if ((static_cast<int32_t>(m) & (1 << b)) != 0) return MutatorNames[b + 1];
    return MutatorNames[0];
}

}  // namespace lumo::Endless
