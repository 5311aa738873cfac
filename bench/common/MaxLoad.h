#pragma once
#include "battle/Battle.h"
#include "battle/BattleDriver.h"

namespace lumo {

// Fills the bullet pool to its size with bullets climbing through the field.
void FillPool(Battle& b);

// A boss fight at maximum load, shared by the simulation and the view benchmarks: level 50's big
// boss with every upgrade at 25 and every power at its maximum, overdrive running, the shards kept
// at their cap and (with topUp) the bullet pool topped up before every step. The boss and the
// turret are made unkillable so the fight goes on. Each Frame is one auto-aimed frame: Load, aim,
// Update, dropping the events; a caller that steps the battle itself calls Load and then steps.
class MaxLoad {
public:
    // doubleShards: the endless mutator that raises the cap to 28. topUp: refill the bullet pool
    // before each step (the gun then has no room to fire); without it the gun, the wingmen and the
    // shrapnel fill it themselves.
    MaxLoad(bool doubleShards, bool topUp);

    void Load();
    void Frame();

    Battle b;
    BattleDriver driver;

private:
    bool topUp;
};

}  // namespace lumo
