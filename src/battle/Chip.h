#pragma once
#include <functional>
#include <string>

#include "battle/Perks.h"

namespace lumo {

class Battle;

// One perk offered between endless waves.
struct Chip {
    std::string name;  // shown in capitals
    std::string text;  // one-line description
    std::function<void(Perks&)> apply;
    std::function<void(Battle&)> now;  // optional, applied once when chosen
};

}  // namespace lumo
