#pragma once
#include <array>

#include "shared/Vec2.h"

namespace lumo {

// The weapons' and cells' timers, with their starting values.
struct Cooldowns {
    float fireCd = 0;
    float boltCd = 0.5f;
    float missileCd = 0.6f;
    float laserCd = 1.2f;
    float laserTickCd = 0;
    float laserTime = 0;  // burn time left
    float plasmaCd = 1.2f;
    float wingCd = 0;
    int wingTurn = 0;
    std::array<Vec2, 2> wingAim{};  // the last aim of each wingman, unit vectors
    float cellTick = 0;
    float turretCd = 1.5f;
    float meteorCd = 4;
};

}  // namespace lumo
