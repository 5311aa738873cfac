#pragma once
#include <string>
#include <vector>

#include "levels/Mod.h"

namespace lumo {

// One boss: its name, the left half of its shape, and its phases.
class BossDef {
public:
    // Core hit points of a big and of a mini-boss, per unit of the level's start hp and of `hp`,
    // shared equally among its cores (Balance::BigCoreHp and MiniCoreHp).
    static constexpr float BigCoreHp = 850;
    static constexpr float MiniCoreHp = 230;

    std::string name;
    std::vector<std::string> half;  // top row first, all the same length
    std::vector<Mod> phases;
    float speed = 3;
    float hp = 1;
    std::vector<int> volleys = {0, 1, 2};

    // The full shape: each half row followed by its mirror image; L splits into l/r, g into g/h.
    std::vector<std::string> Rows() const;
};

}  // namespace lumo
