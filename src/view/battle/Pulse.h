#pragma once

#include "shared/Color.h"
#include "shared/Vec2.h"

namespace lumo {

// An expanding or contracting disc drawn for a short time; its alpha fades to 0 over dur.
struct Pulse {
    Vec2 pos;
    float r0 = 0;  // half size at start
    float r1 = 0;  // half size at end
    float t = 0;
    float dur = 0;
    Color32 color;
    bool ring = false;    // the ring texture in `rings`; otherwise a soft glow in `glow`
    bool locked = false;  // moves down with the scrolling grid
};

}  // namespace lumo
