#pragma once

namespace lumo {

struct Missile {
    float x = 0, y = 0, vx = 0, vy = 0;
    float life = 0;
    int tc = 0, tr = 0;  // target column and row
};

}  // namespace lumo
