#pragma once
#include <string>
#include <vector>

namespace lumo::RecommendedPower {

// A player's power: each upgrade's level plus one, summed; a new save has 4, all four at 25 have 104.
int Of(const std::vector<int>& upgrades);
// What campaign level (1..100) asks for: the power of the weakest even loadout (every upgrade at
// the same level) from which the autopilot wins it at every stronger one, or 0 when even the
// strongest does not. The table is made by the build from lumo-sim's campaign runs.
int For(int level);
// "RECOMMENDED POWER 12 — YOURS 4" ("MAX" when even the strongest loadout is not enough); empty
// outside the campaign.
std::string Line(int level, const std::vector<int>& upgrades);

}  // namespace lumo::RecommendedPower
