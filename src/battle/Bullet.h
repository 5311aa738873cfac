#pragma once

namespace lumo {

struct Bullet {
    float x = 0, y = 0;
    float vx = 0, vy = 0;
    float dmg = 0;  // 0 once reflected
    int pierce = 0;
    int last = -1;  // a bullet never hits the same cell twice in a row
    bool hot = false;
    bool frag = false;
};

}  // namespace lumo
