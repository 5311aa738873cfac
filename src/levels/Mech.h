#pragma once
#include <cstdint>

namespace lumo {

// The special mechanic a chapter mixes into its wall segments.
enum class Mech : int32_t {
    None = 0,
    Regen = 1,
    Reflect = 2,
    Generator = 3,
    Turret = 4,
    Fuse = 5,
    Meteor = 6,
    Phase = 7,
};

}  // namespace lumo
