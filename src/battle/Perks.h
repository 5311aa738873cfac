#pragma once

namespace lumo {

// Bonuses installed during an endless run; shared by the run and each of its battles.
class Perks {
public:
    float dmgMul = 1;
    float fireMul = 1;
    float chargeMul = 1;
    float laserMul = 1;
    float bombMul = 1;
    float contactMul = 1;
    float overdriveAdd = 0;
    float comboAdd = 0;
    int chainsAdd = 0;
    int missileAdd = 0;
    int pierceAdd = 0;
    int shardCoins = 0;
    int healEvery = 0;

    // Exact: the same chips taken in the same order give the same values.
    bool operator==(const Perks&) const = default;

    // The shared neutral instance; never changed.
    static const Perks& None();
};

}  // namespace lumo
