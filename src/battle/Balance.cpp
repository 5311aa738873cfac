/*
 * Turns upgrade and weapon levels into the numbers the battle runs on, each by a small stateless
 * formula. None of them clamps its argument, so the caller keeps levels in range.
 */
#include "battle/Balance.h"

namespace lumo {

namespace Balance {

float BarrelWidth(int caliber) { return 0.7f + 0.12f * caliber; }
float MuzzleDist(int tier, int caliber) { return 3.6f + 0.4f * tier + 0.2f * caliber; }

// The tier depends on the sum of the four upgrades, not on their mix: 6 + 6 + 6 + 0 = 18 already
// gives tier 2.
int TurretTier(const Loadout& lo) {
    const int s = lo.dmgLv + lo.fireLv + lo.shieldLv + lo.chargeLv;
    if (s < 6) return 0;
    if (s < 18) return 1;
    if (s < 36) return 2;
    return 3;
}

float LightningInterval(int l) { return 1 - 0.1f * l; }
int LightningChains(int l) { return 2 * l + 3; }
float LightningDamage(int l) { return l + 2.5f; }
float LaserInterval(int l) { return 3.2f - 0.3f * l; }
float LaserDuration(int l) { return 0.75f + 0.1f * l; }
float LaserTickDamage(int l) { return 1 + 0.45f * l; }
int LaserBeams(int l) { return l <= 2 ? 1 : (l <= 4 ? 2 : 3); }
float MissileInterval(int l) { return 1.5f - 0.15f * l; }
int MissileCount(int l) { return l / 2 + 1; }
float MissileRadius(int l) { return 2.4f + 0.3f * l; }
float MissileDamage(int l) { return 4 + 1.5f * l; }
float ShrapnelChance(int l) { return 0.4f + 0.12f * l; }
int ShrapnelPieces(int l) { return l / 2 + 2; }
int WingmanCount(int l) { return l <= 2 ? 1 : 2; }
float WingmanInterval(int l) { return 0.14f - 0.01f * l; }
float PlasmaInterval(int l) { return 3.2f - 0.3f * l; }
float PlasmaRadius(int l) { return 1.6f + 0.2f * l; }
float PlasmaDamage(int l) { return 1 + 0.4f * l; }
// Grows with the square of the level: 80 at level 0, 165 at level 1, 280 at level 2.
int UpgradeCost(int level) { return level * (15 * level + 70) + 80; }
float DamageMul(int lv) { return 1 + 0.12f * lv; }
// A reciprocal, so the factor shrinks but never reaches zero; level 20 halves it.
float FireMul(int lv) { return 1 / (1 + 0.05f * lv); }
float ShieldBonus(int lv) { return 2.0f * lv; }
float ChargeMul(int lv) { return 1 + 0.1f * lv; }

}  // namespace Balance
}  // namespace lumo
