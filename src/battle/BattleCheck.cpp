/*
 * Compares a battle's counters and limits with the state they describe and reports the first
 * mismatch as text. It only reads the battle, so it can run between steps without changing the
 * outcome. Cheap counts and ranges come first, then the positions in the pools, and last the
 * scroll and aim. An empty result means that no check failed.
 */
#include "battle/BattleCheck.h"

#include <cmath>
#include <string>

#include "battle/Balance.h"
#include "battle/BattleRules.h"

namespace lumo {

namespace {

bool Finite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }

}  // namespace

std::string CheckInvariants(const Battle& b) {
    int occupied = 0;
    for (CellKind k : b.L.kind) occupied += k != CellKind::Empty;
    // The counter is kept by hand wherever a cell is filled or emptied, so a full count shows
    // whether one of those places missed a change.
    if (b.remaining != occupied) {
        return "remaining is " + std::to_string(b.remaining) + " but " + std::to_string(occupied) +
               " cells are not empty";
    }
    if (b.pools.bulletCount < 0 || b.pools.bulletCount > Balance::MaxBullets) {
        return "bulletCount " + std::to_string(b.pools.bulletCount) + " outside 0.." + std::to_string(Balance::MaxBullets);
    }
    if (static_cast<int>(b.pools.spikes.size()) > BattleRules::ShardCap(b)) {
        return std::to_string(b.pools.spikes.size()) + " live spikes exceed the cap of " +
               std::to_string(BattleRules::ShardCap(b));
    }
    if (b.lowRow > b.L.rows) return "lowRow " + std::to_string(b.lowRow) + " above rows " + std::to_string(b.L.rows);
    // Written as a negated range so that NaN is reported too: comparisons with NaN are false, and
    // the negation turns that into a failure. The shield test below works the same way.
    if (!(b.carry.charge >= 0 && b.carry.charge <= Balance::OverdriveNeed)) {
        return "charge " + std::to_string(b.carry.charge) + " outside 0.." + std::to_string(static_cast<int>(Balance::OverdriveNeed));
    }
    if (b.carry.caliber < 0 || b.carry.caliber > Balance::MaxCaliber) {
        return "caliber " + std::to_string(b.carry.caliber) + " outside 0..4";
    }
    for (int g = 0; g < GateTypeCount; g++) {
        if (b.carry.power[g] < 0 || b.carry.power[g] > Balance::MaxPower) {
            return "power[" + std::to_string(g) + "] is " + std::to_string(b.carry.power[g]);
        }
    }
    if (!(b.carry.shield <= b.carry.maxShield)) {
        return "shield " + std::to_string(b.carry.shield) + " above maxShield " + std::to_string(b.carry.maxShield);
    }
    // Only the first bulletCount entries are live; slots after them may hold old bullets.
    for (int i = 0; i < b.pools.bulletCount; i++) {
        if (!Finite(b.pools.bullets[i].x, b.pools.bullets[i].y)) {
            return "bullet " + std::to_string(i) + " position is not finite";
        }
    }
    for (size_t i = 0; i < b.pools.spikes.size(); i++) {
        if (!Finite(b.pools.spikes[i].x, b.pools.spikes[i].y)) {
            return "spike " + std::to_string(i) + " position is not finite";
        }
    }
    for (size_t i = 0; i < b.pools.missiles.size(); i++) {
        if (!Finite(b.pools.missiles[i].x, b.pools.missiles[i].y)) {
            return "missile " + std::to_string(i) + " position is not finite";
        }
    }
    for (size_t i = 0; i < b.pools.orbs.size(); i++) {
        if (!Finite(b.pools.orbs[i].x, b.pools.orbs[i].y)) {
            return "orb " + std::to_string(i) + " position is not finite";
        }
    }
    if (!std::isfinite(b.scroll) || !std::isfinite(b.aim)) return "scroll or aim is not finite";
    return {};
}

}  // namespace lumo
