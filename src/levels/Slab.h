#pragma once

#include "levels/CellKind.h"
#include "levels/GateType.h"

namespace lumo {

// A group of cells sharing one pool of hit points (a gate, a boss core or a generator).
class Slab {
public:
    int id = 0;
    int x = 0, y = 0;  // lower-left corner of the bounding box
    int w = 0, h = 0;
    CellKind kind = CellKind::Empty;
    GateType gate = GateType::Multi;
    float hp = 0, maxHp = 0;
    float heat = 0;
    float timer = 0;
    bool alive = true;
    bool regrown = false;
    char16_t key = 0;  // template character of a boss slab
};

}  // namespace lumo
