#include "battle/BattleCheck.h"

#include <cmath>
#include <string>

#include "battle/Balance.h"
#include "battle/Battle.h"

namespace lumo {

namespace {

bool Finite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }

}  // namespace

std::string CheckInvariants(const Battle& b) {
    int occupied = 0;
    for (CellKind k : b.L.kind) occupied += k != CellKind::Empty;
    if (b.remaining != occupied) {
        return "remaining is " + std::to_string(b.remaining) + " but " + std::to_string(occupied) +
               " cells are not empty";
    }
    if (b.bulletCount < 0 || b.bulletCount > Balance::MaxBullets) {
        return "bulletCount " + std::to_string(b.bulletCount) + " outside 0..900";
    }
    if (static_cast<int>(b.spikes.size()) > b.ShardCap()) {
        return std::to_string(b.spikes.size()) + " live spikes exceed the cap of " + std::to_string(b.ShardCap());
    }
    if (b.lowRow > b.L.rows) return "lowRow " + std::to_string(b.lowRow) + " above rows " + std::to_string(b.L.rows);
    if (!(b.charge >= 0 && b.charge <= Balance::OverdriveNeed)) return "charge " + std::to_string(b.charge) + " outside 0..520";
    if (b.caliber < 0 || b.caliber > Balance::MaxCaliber) return "caliber " + std::to_string(b.caliber) + " outside 0..4";
    for (int g = 0; g < GateTypeCount; g++) {
        if (b.power[g] < 0 || b.power[g] > Balance::MaxPower) {
            return "power[" + std::to_string(g) + "] is " + std::to_string(b.power[g]);
        }
    }
    if (!(b.shield <= b.maxShield)) {
        return "shield " + std::to_string(b.shield) + " above maxShield " + std::to_string(b.maxShield);
    }
    for (int i = 0; i < b.bulletCount; i++) {
        if (!Finite(b.bullets[i].x, b.bullets[i].y)) return "bullet " + std::to_string(i) + " position is not finite";
    }
    for (size_t i = 0; i < b.spikes.size(); i++) {
        if (!Finite(b.spikes[i].x, b.spikes[i].y)) return "spike " + std::to_string(i) + " position is not finite";
    }
    for (size_t i = 0; i < b.missiles.size(); i++) {
        if (!Finite(b.missiles[i].x, b.missiles[i].y)) return "missile " + std::to_string(i) + " position is not finite";
    }
    for (size_t i = 0; i < b.orbs.size(); i++) {
        if (!Finite(b.orbs[i].x, b.orbs[i].y)) return "orb " + std::to_string(i) + " position is not finite";
    }
    if (!std::isfinite(b.scroll) || !std::isfinite(b.aim)) return "scroll or aim is not finite";
    return {};
}

}  // namespace lumo
