#pragma once

#include "battle/Perks.h"

namespace lumo {

// The player's strength going into a run: permanent upgrade levels plus the run's perks.
struct Loadout {
    int dmgLv = 0;
    int fireLv = 0;
    int shieldLv = 0;
    int chargeLv = 0;
    const Perks* perks = nullptr;  // null: Perks::None()
};

}  // namespace lumo
