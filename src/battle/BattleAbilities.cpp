// Overdrive and the items: EMP, freeze, orbital strike, revive.
#include "battle/Balance.h"
#include "battle/Battle.h"

namespace lumo {

bool Battle::TryOverdrive() {
    if (charge < Balance::OverdriveNeed || overdrive > 0 || state != BattleState::Playing) return false;
    overdrive = Balance::OverdriveTime + perks->overdriveAdd;
    charge = 0;
    readyAnnounced = false;
    Emit(FxType::OverdriveOn, 18, 4.6f);
    return true;
}

void Battle::UseEmp() {}
void Battle::UseFreeze() {}
void Battle::UseOrbital() {}
void Battle::Revive() {}
void Battle::StepStrikes(float) {}

}  // namespace lumo
