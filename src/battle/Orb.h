#pragma once

namespace lumo {

// A plasma orb.
struct Orb {
    float x = 0, y = 0, vx = 0, vy = 0;
    float r = 0;
    float dmg = 0;
    float tick = 0;
    float life = 0;
};

}  // namespace lumo
