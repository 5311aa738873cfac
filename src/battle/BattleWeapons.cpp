// Weapons that fire on their own: lightning, laser, missiles, wingmen, plasma.
#include "battle/Balance.h"
#include "battle/Battle.h"

namespace lumo {

void Battle::Lightning(float) {}
void Battle::Laser(float) {}
void Battle::Missiles(float) {}
void Battle::Wingmen(float) {}
void Battle::Plasma(float) {}
void Battle::StepMissiles(float) {}
void Battle::StepOrbs(float) {}
void Battle::LaserTouch(Vec2, float, float, int&) {}
int Battle::LaserBeams() const { return 0; }
float Battle::LaserAngle(int) const { return aim; }
int Battle::WingCount() const { return 0; }
Vec2 Battle::WingPos(int) const { return {}; }

}  // namespace lumo
