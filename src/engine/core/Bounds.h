#pragma once

#include "engine/core/Vec3.h"

namespace lumo {

struct Bounds {
    Vec3 center;
    Vec3 extents;  // half sizes
    constexpr bool operator==(const Bounds&) const = default;
};

}  // namespace lumo
