#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "battle/Chip.h"
#include "shared/Random.h"

namespace lumo {

// The perk chips the endless mode offers between waves (its waves are levels/Endless.h). They change
// the run's Perks and may act on the running battle, so they live with the battle. The table is
// built at start-up: don't read it from another file's static initialiser.
namespace Endless {

extern const std::array<Chip, 15> Chips;
// Three different chips, in drawing order.
std::vector<Chip> Offer(Random& rng);
// The seed of the offer after wave `wave` of the run: runSeed + wave x 13, wrapping as 32-bit
// integers do (any seed and wave are valid).
int32_t OfferSeed(int32_t runSeed, int32_t wave);

}  // namespace Endless
}  // namespace lumo
