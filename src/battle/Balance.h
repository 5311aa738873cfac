/*
 * Holds the tuning values of the battle as compile-time constants, followed by the formulas that
 * depend on a level. The battle and the autopilot read them directly, so a change takes effect
 * wherever the name is used. Some battle code repeats a value as a plain number, and those places
 * have to be changed along with the constant.
 */
#pragma once
#include <array>

#include "battle/Loadout.h"
#include "levels/BossDef.h"

namespace lumo::Balance {

// Field and turret geometry
inline constexpr int Cols = 36;
// Half of Cols, the middle of the field. Battle::Gun returns {18, 7} as plain numbers, which
// equals PlayerX and PlayerY + GunHeight (2.6 + 4.4), so move them together.
inline constexpr float PlayerX = 18;
inline constexpr float PlayerY = 2.6f;
inline constexpr float GunHeight = 4.4f;
inline constexpr float PlayerHalfWidth = 2;
inline constexpr float PlayerTop = 5;
// In radians to either side of straight up, about 72 degrees.
inline constexpr float MaxAim = 1.25f;
inline constexpr float ShardCone = 1.73f;

// Gun and bullets
inline constexpr float FireInterval = 0.105f;
inline constexpr float BulletSpeed = 62;
inline constexpr float BulletDamage = 1;
inline constexpr int MaxBullets = 900;
// Also sizes the lightning point buffers in Battle's constructor. Before raising it, check the
// interval formulas: LightningInterval and MissileInterval fall to zero at level 10.
inline constexpr int MaxPower = 5;
inline constexpr float RapidFactor = 0.82f;
inline constexpr int MaxCaliber = 4;
inline constexpr float CaliberDamage = 0.3f;
inline constexpr float CellHitDamage = 0.5f;

// Weapons from gates
inline constexpr float LaserTick = 0.05f;
inline constexpr float ShieldGateHeal = 6;
inline constexpr float WingmanDamage = 1;
inline constexpr float PlasmaSpeed = 15;
inline constexpr float BombRadius = 3.3f;
inline constexpr float BombDamage = 7;
inline constexpr float EggHpMul = 1.5f;

// Combo, overdrive and items
inline constexpr float ComboWindow = 1.4f;
inline constexpr float OverdriveNeed = 520;
inline constexpr float OverdriveTime = 6.5f;
inline constexpr float OverdriveFireMul = 0.42f;
// Battle::Scroll drops this slowdown while the lowest occupied row is still high up, because the
// catch-up speed replaces it.
inline constexpr float OverdriveScrollMul = 0.35f;
inline constexpr float FreezeTime = 6;
inline constexpr float FreezeBrittle = 1.6f;
inline constexpr float EmpDamage = 12;
inline constexpr float EmpReach = 30;
inline constexpr float OrbitalDamage = 40;
inline constexpr int OrbitalHalfWidth = 2;

// Hazards
inline constexpr float SpikeInterval = 2;
inline constexpr float SpikeSpeed = 17;
inline constexpr float SpikeHp = 4;
inline constexpr float SpikeDamage = 2.2f;
// Battle reserves room for 2 * 14 + 8 = 36 spikes from this value.
inline constexpr int MaxShards = 14;
inline constexpr float MineRadius = 5;
inline constexpr float MineDamage = 4;
inline constexpr float TurretInterval = 2.2f;

// Bosses
inline constexpr float BossHoverY = 35;
inline constexpr float MiniBossHoverY = 39;
// The level generator gives the cores these, so the boss record holds the values.
inline constexpr float BigCoreHp = BossDef::BigCoreHp;
inline constexpr float MiniCoreHp = BossDef::MiniCoreHp;
inline constexpr float ChargeTime = 2.8f;
inline constexpr float ChargeDamage = 4;
inline constexpr float StunTime = 3;
inline constexpr float StunDamageMul = 2;
inline constexpr float SlamDamage = 4;
inline constexpr float SlamPushShare = 0.05f;
inline constexpr float TwinSwap = 5;
inline constexpr float RegrowTime = 12;
inline constexpr float GuardDownTime = 10;
inline constexpr float BlinkCycle = 5;
inline constexpr float BlinkOut = 1.8f;

// Cells that act on their own
inline constexpr float RegenPerSecond = 0.25f;
inline constexpr float FuseTime = 2.5f;
inline constexpr float FuseRadius = 5.5f;
inline constexpr float FuseDamage = 14;
inline constexpr float FuseHurt = 2;
// Battle::PhaseOut spells this cycle out in numbers: it tests for more than 2.4 s into each 4 s,
// which leaves the 1.6 s of PhaseOut.
inline constexpr float PhaseCycle = 4;
inline constexpr float PhaseOut = 1.6f;

// Economy and progression
inline constexpr int CoinsPerCreditCell = 1;
inline constexpr float CoinsPerCell = 0.04f;
inline constexpr int WinBonus = 40;
inline constexpr int StarBonus = 20;
inline constexpr int ReviveCost = 150;
inline constexpr int EndlessWaveBonus = 25;
// Shares of the level's counted cells, compared inclusively: exactly half destroyed earns the
// second star.
inline constexpr float Star2 = 0.5f;
inline constexpr float Star3 = 0.8f;
inline constexpr int UpgradeCount = 4;
// With four upgrades the level sum can reach 100, while TurretTier gives its top tier from 36 on.
inline constexpr int UpgradeMax = 25;
inline constexpr int Levels = 100;
inline constexpr int LevelsPerChapter = 5;

// Credit price of one item by item slot: EMP, Freeze, Orbital strike.
inline constexpr std::array<int, 3> ItemCost = {120, 100, 160};

float BarrelWidth(int caliber);
float MuzzleDist(int tier, int caliber);
int TurretTier(const Loadout& lo);
float LightningInterval(int l);
int LightningChains(int l);
float LightningDamage(int l);
float LaserInterval(int l);
float LaserDuration(int l);
float LaserTickDamage(int l);
int LaserBeams(int l);
float MissileInterval(int l);
int MissileCount(int l);
float MissileRadius(int l);
float MissileDamage(int l);
float ShrapnelChance(int l);
int ShrapnelPieces(int l);
int WingmanCount(int l);
float WingmanInterval(int l);
float PlasmaInterval(int l);
float PlasmaRadius(int l);
float PlasmaDamage(int l);
int UpgradeCost(int level);
float DamageMul(int lv);
float FireMul(int lv);
float ShieldBonus(int lv);
float ChargeMul(int lv);

}  // namespace lumo::Balance
