#pragma once
#include <array>
#include <string>
#include <vector>

#include "battle/Chip.h"
#include "levels/LevelData.h"
#include "levels/Mutator.h"
#include "shared/Random.h"

namespace lumo {

// The endless mode's waves, mutators and perk chips. Stateless apart from the read-only tables
// (built at start-up: don't read them from another file's static initialiser).
namespace Endless {

// Indexed by the mutator's bit number + 1; entry 0 means none.
extern const std::array<std::string, 6> MutatorNames;
// The perk chips offered between waves.
extern const std::array<Chip, 15> Chips;

// Wave `wave` (1, 2, ...) of the run seeded with runSeed.
LevelData Generate(int wave, int runSeed);
// Three different chips, in drawing order.
std::vector<Chip> Offer(Random& rng);
// The name of the lowest mutator set in m; "" for none.
const std::string& MutatorName(Mutator m);

}  // namespace Endless
}  // namespace lumo
