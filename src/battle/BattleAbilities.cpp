// Overdrive and the items: EMP, freeze, orbital strike, revive.
#include <algorithm>

#include "battle/Balance.h"
#include "battle/BattleRules.h"

namespace lumo {

bool Battle::TryOverdrive() {
    // All three conditions must hold: a full charge meter, no overdrive already running, and a
    // battle in play. Otherwise nothing changes and the caller gets false.
    if (carry.charge < Balance::OverdriveNeed || overdrive > 0 || state != BattleState::Playing) return false;
    overdrive = Balance::OverdriveTime + perks->overdriveAdd;
    carry.charge = 0;
    // Rearms the Ready event, which KillCell emits once when the meter fills up again.
    readyAnnounced = false;
    BattleRules::Emit(*this, FxType::OverdriveOn, Balance::PlayerX, 4.6f);
    return true;
}

void Battle::UseEmp() {
    const int r1 = std::min(L.rows - 1, RowAt(32.6f));
    for (int r = FirstVisibleRow(); r <= r1; r++) {
        for (int c = 0; c < C; c++) BattleRules::Damage(*this, c, r, Balance::EmpDamage);
    }
    // Runs from the back so that removing entry i leaves the lower indices still to be visited
    // unchanged.
    for (int i = static_cast<int>(pools.spikes.size()) - 1; i >= 0; i--) {
        // Kind 4, the charge orb, takes damage here instead of being killed outright.
        if (pools.spikes[i].kind == 4) {
            BattleRules::HitSpike(*this, i, Balance::EmpDamage);
        } else {
            BattleRules::KillSpike(*this, i);
        }
    }
    BattleRules::Emit(*this, FxType::Shock, Balance::PlayerX, 4.6f, 0, Balance::EmpReach);
}

void Battle::UseFreeze() {
    freeze = Balance::FreezeTime;  // restarts, never adds up
    BattleRules::Emit(*this, FxType::Freeze, Balance::PlayerX, 39);
}

void Battle::UseOrbital() {
    // Six strikes sweep left to right: columns 3, 9, 15, 21, 27 and 33, due after 0.25 s to 1.25 s
    // in steps of 0.2 s.
    for (int i = 0; i < 6; i++) pools.strikes.push_back(Strike{0.25f + 0.2f * i, 3 + 6 * i});
}

void Battle::Revive() {
    state = BattleState::Playing;
    carry.shield = carry.maxShield;
    UseEmp();
}

void BattleRules::StepStrikes(Battle& b, float dt) {
    for (int k = static_cast<int>(b.pools.strikes.size()) - 1; k >= 0; k--) {
        const Strike s = b.pools.strikes[k];
        if (s.t - dt > 0) {
            b.pools.strikes[k].t = s.t - dt;
            continue;
        }
        // The entry goes before its damage is dealt; s is a copy, so its column stays readable.
        b.pools.strikes.erase(b.pools.strikes.begin() + k);
        const int r1 = b.LastVisibleRow();
        const int c0 = std::max(0, s.col - Balance::OrbitalHalfWidth);
        const int c1 = std::min(Battle::C - 1, s.col + Balance::OrbitalHalfWidth);
        for (int r = b.FirstVisibleRow(); r <= r1; r++) {
            for (int c = c0; c <= c1; c++) Damage(b, c, r, Balance::OrbitalDamage);
        }
        Emit(b, FxType::Orbital, s.col + 0.5f, 0, 4);
    }
}

}  // namespace lumo
