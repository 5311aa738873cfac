#pragma once
#include <vector>

#include "shared/Vec2.h"

namespace lumo {

// One drawn lightning bolt.
struct Bolt {
    std::vector<Vec2> pts;  // muzzle (world), then cell centres (grid coordinates)
    float ttl = 0.2f;
    int seed = 0;
};

}  // namespace lumo
