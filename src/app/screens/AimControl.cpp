/*
 * Turns finger positions into aim targets; a relative Drag needs an earlier Down, which sets its
 * anchor.
 */
#include "app/screens/AimControl.h"

#include "app/App.h"
#include "battle/Balance.h"
#include "shared/MathUtil.h"

namespace lumo {

Vec2 AimControl::Down(Vec2 p, Vec2 gun, float aim) {
    anchor = p;
    base = aim;
    return relative ? Drag(p, gun) : p / App::UnitPx;
}

Vec2 AimControl::Drag(Vec2 p, Vec2 gun) {
    if (!relative) return p / App::UnitPx;
    // At sensitivity 1, 270 units right of the anchor add 0.625 radians.
    const float a = Clamp(base + (p.x - anchor.x) * RadiansPerUnit * sensitivity, -Balance::MaxAim, Balance::MaxAim);
    return gun + Vec2{Sin(a), Cos(a)} * Reach;
}

}  // namespace lumo
