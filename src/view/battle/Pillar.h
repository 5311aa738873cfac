#pragma once

namespace lumo {

// A vertical beam across the whole screen (orbital strike, charge fire).
struct Pillar {
    float x = 0;
    float t = 0;
    float dur = 0;
};

}  // namespace lumo
