#pragma once
#include "shared/Vec2.h"

namespace lumo {

class Battle;

// Plays a battle by itself: picks a world point worth shooting at. Reads the battle only.
// Stateless: nothing to reset between tests.
namespace AutoPilot {

// The target for the battle at time t (the battle's `time`; it drives the small sways).
Vec2 Pick(const Battle& b, float t);
// The aim angle towards target, from straight up, limited to -1.25..1.25.
float AngleTo(const Battle& b, Vec2 target);

}  // namespace AutoPilot
}  // namespace lumo
