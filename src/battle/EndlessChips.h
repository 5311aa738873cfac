#pragma once
#include <array>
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

}  // namespace Endless
}  // namespace lumo
