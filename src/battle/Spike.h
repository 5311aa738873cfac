#pragma once

namespace lumo {

// Every shard-like hazard: shard 0, edge shard 1, drone 2, meteor 3, charge orb 4, mine 5, cluster 6.
struct Spike {
    float x = 0, y = 0, vx = 0, vy = 0;
    float hp = 0;
    float dmg = 3;
    float r = 1;
    float delay = 0;
    float homing = 0;
    float wob = 0, phase = 0;
    float y0 = 0;
    int kind = 0;
    int tint = 6;
};

}  // namespace lumo
