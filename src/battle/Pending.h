#pragma once

namespace lumo {

// A delayed blast; gy is in grid rows so it moves with the scroll.
struct Pending {
    float t = 0;
    float gx = 0, gy = 0;
    float r = 0;
    float dmg = 0;
    int cell = -1;
    bool hurts = false;
};

}  // namespace lumo
