// Grid operations on the boss band: shifting, hull rebuild, revivals, dropped gates, rotor, mason, blink.
#include "battle/Battle.h"

namespace lumo {

bool Battle::ShiftRows(int, int, int, int, int, bool) { return false; }
void Battle::Move(int, int) {}
bool Battle::ShiftBoss(int) { return false; }
void Battle::PutCell(int, int, CellKind, float, uint8_t) {}
void Battle::ClearCell(int, int) {}
void Battle::RebuildShell() {}
void Battle::ReviveSlab(Slab&, float) {}
void Battle::DropGate(int, int, GateType) {}
void Battle::Patrol(float) {}
void Battle::Rotor(float, float) {}
void Battle::Mason(float, float) {}
void Battle::Blink(float) {}

}  // namespace lumo
