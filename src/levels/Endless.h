#pragma once
#include <array>
#include <string>
#include <vector>

#include "levels/LevelData.h"
#include "levels/Mutator.h"

namespace lumo {

// The endless mode's waves and mutators. Stateless apart from the read-only table (built at
// start-up: don't read it from another file's static initialiser). The perk chips offered between
// waves act on the battle, so they live with it: battle/EndlessChips.h.
namespace Endless {

// Indexed by the mutator's bit number + 1; entry 0 means none.
extern const std::array<std::string, 6> MutatorNames;

// Wave `wave` (1, 2, ...) of the run seeded with runSeed.
LevelData Generate(int wave, int runSeed);
// The name of the lowest mutator set in m; "" for none.
const std::string& MutatorName(Mutator m);

}  // namespace Endless
}  // namespace lumo
