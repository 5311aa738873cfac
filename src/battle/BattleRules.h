#pragma once
#include <cstdint>

#include "battle/Battle.h"

// The rule steps behind Battle::Update and the player's actions, one function per step, each taking
// the battle it changes. Internal to the simulation: only src/battle/*.cpp, the battle tests and the
// maximum-load benchmark include this header (tools/check-includes refuses it elsewhere); everyone
// else drives a battle through its face in Battle.h.
namespace lumo::BattleRules {

// Frame step and state
void Scroll(Battle& b, float dt);
void CheckEnd(Battle& b, float dt);
void Emit(Battle& b, FxType t, float x, float y, int tint = 0, float a = 0);
void Hurt(Battle& b, float dmg, float x, float y, int source);
// perks.dmgMul x DamageMul(dmgLv): the factor on every player weapon's damage.
float DamageFactor(const Battle& b);
// Recomputes a slab's bounding box from its cells.
void ComputeSlabBox(const Battle& b, Slab& s);

// Gun, bullets and block damage
void Fire(Battle& b, float dt);
void StepBullets(Battle& b, float dt);
bool Damage(Battle& b, int c, int r, float dmg);
void KillCell(Battle& b, int i);
void KillSlab(Battle& b, Slab& s);
void Explode(Battle& b, float wx, float wy, float radius, float dmg, bool hurts);
void Deflect(Battle& b, int c, int r);
void Shatter(Battle& b, const Bullet& shot, int c, int r);
// The first occupied cell along a line; end is the last point reached.
bool Raycast(const Battle& b, Vec2 from, Vec2 dir, int& hc, int& hr, Vec2& end);
void StepPending(Battle& b, float dt);

// Automatic weapons
void Lightning(Battle& b, float dt);
void Laser(Battle& b, float dt);
void Missiles(Battle& b, float dt);
void Wingmen(Battle& b, float dt);
void Plasma(Battle& b, float dt);
void StepMissiles(Battle& b, float dt);
void StepOrbs(Battle& b, float dt);
void LaserTouch(Battle& b, Vec2 p, float y0, float dmg, int& last);
// Removes bolt k and keeps its point buffer for the next bolt, so lightning stops allocating.
void RetireBolt(Battle& b, int k);

// Hazards and player damage
Spike* AddShard(Battle& b, int kind, float x, float y, Vec2 vel, float hp, float dmg, float r, float delay, int tint,
                float homing);
Vec2 Toward(const Battle& b, float x, float y, float speed);
int ShardCap(const Battle& b);
void SpawnSpike(Battle& b);
void SpawnMines(Battle& b);
void SpawnCluster(Battle& b);
void SpawnWave(Battle& b);
void SpawnFan(Battle& b);
void SpawnSide(Battle& b);
void SpawnTop(Battle& b);
void SpawnDrones(Battle& b);
void SpawnPincer(Battle& b);
void SpawnMeteor(Battle& b);
// The boss's charge orb (its trigger is the boss's); null when the shard cap is reached.
Spike* SpawnCharge(Battle& b);
void StepSpikes(Battle& b, float dt);
void HitSpike(Battle& b, int i, float dmg);
void KillSpike(Battle& b, int i);
void CellTick(Battle& b, float dt);
void PlayerCollision(Battle& b, float dt);

// Boss fight
bool Intangible(const Battle& b, int idx);
void BossArrive(Battle& b);
void BossUpdate(Battle& b, float dt);
bool BossVertical(Battle& b, float dt);
void NextPhase(Battle& b, int phase);
bool OnBossSlabKilled(Battle& b, Slab& s);

// Boss band mechanics
bool ShiftRows(Battle& b, int r0, int r1, int c0, int c1, int dir, bool force);
void Move(Battle& b, int from, int to);
bool ShiftBoss(Battle& b, int dir);
void PutCell(Battle& b, int c, int r, CellKind k, float hp, uint8_t tint);
void ClearCell(Battle& b, int c, int r);
void RebuildShell(Battle& b);
void ReviveSlab(Battle& b, Slab& s, float share);
void DropGate(Battle& b, int x, int y, GateType g);
void Patrol(Battle& b, float dt);
void Rotor(Battle& b, float dt, float rate);
void Mason(Battle& b, float dt, float rate);
void Blink(Battle& b, float dt);

// Orbital strikes: the second half of StepPending.
void StepStrikes(Battle& b, float dt);

}  // namespace lumo::BattleRules
