/*
 * Names what one grid cell can hold, in a byte, with 0 for an empty cell.
 */
#pragma once
#include <cstdint>

namespace lumo {

enum class CellKind : uint8_t {
    Empty = 0,
    Data = 1,
    Armor = 2,
    Bomb = 3,
    Credit = 4,
    Gate = 5,
    Core = 6,
    Shell = 7,
    Regen = 8,
    Reflect = 9,
    Generator = 10,
    Turret = 11,
    Fuse = 12,
    Phase = 13,
    Egg = 14,
};

}  // namespace lumo
