#pragma once
#include "shared/Vec2.h"

namespace lumo {

// How a finger sets the turret's aim target (world units). Absolute, the game's own: the turret
// aims at the finger (canvas units / UnitPx). Relative: a finger going down anywhere keeps the
// aim, and dragging turns it by the sideways movement times the sensitivity, so the finger never
// needs to be over the turret or the wall.
class AimControl {
public:
    bool relative = false;
    float sensitivity = 1;
    // Radians of turn per canvas unit dragged at sensitivity 1: half the screen's width turns the
    // aim from straight up to its limit.
    static constexpr float RadiansPerUnit = 1.25f / 540;
    // How far in front of the gun a relative aim target lies.
    static constexpr float Reach = 40;

    // p in canvas units from the bottom-left; gun and aim as the battle has them now.
    Vec2 Down(Vec2 p, Vec2 gun, float aim);
    Vec2 Drag(Vec2 p, Vec2 gun);

private:
    Vec2 anchor;
    float base = 0;
};

}  // namespace lumo
