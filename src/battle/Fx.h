#pragma once
#include <cstdint>

namespace lumo {

enum class FxType : int32_t {
    Hit = 0,
    Debris = 1,
    Explosion = 2,
    GateBreak = 3,
    Shock = 4,
    Orbital = 5,
    Hurt = 6,
    Death = 7,
    Coin = 8,
    Muzzle = 9,
    OverdriveOn = 10,
    OverdriveOff = 11,
    BossDeath = 12,
    SpikeDeath = 13,
    Freeze = 14,
    Win = 15,
    Combo = 16,
    CoreHit = 17,
    MissileLaunch = 18,
    Zap = 19,
    BossArrive = 20,
    SpikeSpawn = 21,
    Ready = 22,
    Warn = 23,
    Interrupt = 24,
    PhaseShift = 25,
    Swap = 26,
    Revive = 27,
    GenBreak = 28,
    Deflect = 29,
    ChargeFire = 30,
    Egg = 31,
};
inline constexpr int FxTypeCount = 32;

// The member's own name ("GateBreak"); "?" for a value outside the enumeration.
const char* FxTypeName(FxType t);

// One effect event: how the battle tells the view and the screens what happened.
struct Fx {
    FxType type = FxType::Hit;
    float x = 0, y = 0;
    float a = 0;
    int tint = 0;
};

}  // namespace lumo
