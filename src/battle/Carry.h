#pragma once
#include <array>
#include <cstdint>

#include "levels/GateType.h"

namespace lumo {

// What passes from one endless wave to the next.
class Carry {
public:
    std::array<int, GateTypeCount> power{};
    int caliber = 0;
    float shield = 0, maxShield = 0;
    float charge = 0;
    int coins = 0;
    int bestCombo = 0;
    int64_t score = 0;
};

}  // namespace lumo
