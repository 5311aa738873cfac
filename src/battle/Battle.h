#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "battle/Balance.h"
#include "battle/BattleState.h"
#include "battle/BossFight.h"
#include "battle/Carry.h"
#include "battle/Cooldowns.h"
#include "battle/Fx.h"
#include "battle/Loadout.h"
#include "battle/Perks.h"
#include "battle/Projectiles.h"
#include "battle/Spike.h"
#include "levels/LevelData.h"
#include "levels/Mod.h"
#include "shared/Random.h"
#include "shared/Vec2.h"

namespace lumo {

// One run of one level or endless wave. The caller sets `aim`, calls Update(dt) and drains `fx`.
// The rules are split by role: Battle.cpp (state, frame step, scroll, end), BattleGun.cpp (gun,
// bullets, damage, blasts), BattleWeapons.cpp, BattleHazards.cpp, BattleBoss.cpp, BattleBand.cpp,
// BattleAbilities.cpp.
class Battle {
public:
    static constexpr int C = Balance::Cols;
    static constexpr int HurtWall = 100;
    static constexpr int HurtShard = 101;
    static constexpr int HurtOther = 102;

    // `carried` (may be null) is the state the previous endless wave hands on.
    Battle(LevelData level, Loadout lo, const lumo::Carry* carried = nullptr);
    Battle(const Battle&) = delete;
    Battle& operator=(const Battle&) = delete;

    // Inputs
    LevelData L;
    Loadout loadout;
    const Perks* perks = nullptr;
    int tier = 0;
    Random rng;

    // Run state
    BattleState state = BattleState::Playing;
    float time = 0;
    float aim = 0;
    float ViewTop = 78;
    float scroll = 0;
    int lowRow = 0;
    float endTimer = 0;
    bool bossDying = false;

    // What passes from one endless wave to the next: the power levels, caliber, shield, maximum
    // shield, overdrive charge, credits, score and best combo.
    lumo::Carry carry;

    // Turret
    float hurtFlash = 0;
    float freeze = 0;
    float overdrive = 0;
    bool readyAnnounced = false;

    // Score and economy
    int destroyed = 0;
    int remaining = 0;
    float coinFrac = 0;
    int combo = 0;
    float comboTimer = 0;
    int lastMilestone = 0;
    int healCount = 0;

    // Cells
    std::vector<float> heat;
    std::vector<float> hp0;
    std::vector<int> hot;

    Projectiles pools;
    Cooldowns cd;
    BossFight boss;

    // Effects
    std::vector<Fx> fx;
    bool deflectFx = false;

    // Frame step and state
    void Update(float dt);
    void Scroll(float dt);
    void CheckEnd(float dt);
    lumo::Carry Carry() const;
    void Emit(FxType t, float x, float y, int tint = 0, float a = 0);
    void Hurt(float dmg, float x, float y, int source);
    bool Occupied(int c, int r) const;
    bool RowEmpty(int r) const;
    bool InBand(int row) const { return row >= L.bossRow && row < L.bossRow + L.bossH; }
    // 64-bit hash of everything that decides the battle's future: the grid and slabs, the generator's
    // state, `ViewTop`, the loadout, perks and tier, the turret, score and cells, every projectile and
    // hazard with all its fields, the cool-downs and the boss (slabs by id). Equal battles hash equal,
    // in every build and on every platform (sizes are hashed as 64-bit). Not included: `fx` (output)
    // and the lightning bolts (drawn only).
    uint64_t StateHash() const;

    // Properties
    float GridY0() const { return ViewTop + 1 - scroll; }
    int RowAt(float worldY) const { return FloorRow(worldY - GridY0()); }
    // floor(v) as an int, the most negative int when it is not finite or out of range: FloorToInt
    // without its library call, for the hot grid lookups (bullets, laser, blasts).
    static int FloorRow(float v) {
        if (!(v >= -2147483648.0f && v < 2147483648.0f)) return INT32_MIN;
        const int i = static_cast<int>(v);
        return v < static_cast<float>(i) ? i - 1 : i;
    }
    Vec2 Gun() const { return {18, 7}; }
    Vec2 PlayerCentre() const { return {18, 5.1f}; }
    Vec2 AimDir() const;
    float BarrelWidth() const;
    float MuzzleDist() const;
    int FirstVisibleRow() const;
    int LastVisibleRow() const;
    float LowestY() const { return GridY0() + lowRow; }
    float Progress() const;
    float DestroyedShare() const;
    int Stars() const;
    bool OverdriveReady() const { return carry.charge >= Balance::OverdriveNeed && overdrive <= 0; }
    bool Boss() const { return L.boss; }
    float Ch() const;
    float Threat() const;
    Mod Mods() const;
    bool Has(Mod m) const;
    int BossRow0() const { return L.bossRow; }
    int BossRow1() const { return L.bossRow + L.bossH - 1; }
    Vec2 BossCentre() const;
    float BossHpFrac() const;
    bool PhaseOut() const;
    static constexpr float ClusterSplitY = 27;

    // Gun, bullets and block damage
    void Fire(float dt);
    void StepBullets(float dt);
    bool Damage(int c, int r, float dmg);
    void KillCell(int i);
    void KillSlab(Slab& s);
    void Grant(GateType g);
    void Explode(float wx, float wy, float radius, float dmg, bool hurts);
    void Deflect(int c, int r);
    void Shatter(const Bullet& b, int c, int r);
    // The first occupied cell along a line; end is the last point reached.
    bool Raycast(Vec2 from, Vec2 dir, int& hc, int& hr, Vec2& end) const;
    void StepPending(float dt);

    // Automatic weapons
    void Lightning(float dt);
    void Laser(float dt);
    void Missiles(float dt);
    void Wingmen(float dt);
    void Plasma(float dt);
    void StepMissiles(float dt);
    void StepOrbs(float dt);
    void LaserTouch(Vec2 p, float y0, float dmg, int& last);
    int LaserBeams() const;
    float LaserAngle(int i) const;
    int WingCount() const;
    Vec2 WingPos(int i) const;
    // Removes bolt k and keeps its point buffer for the next bolt, so lightning stops allocating.
    void RetireBolt(int k);

    // Hazards and player damage
    Spike* AddShard(int kind, float x, float y, Vec2 vel, float hp, float dmg, float r, float delay, int tint,
                    float homing);
    Vec2 Toward(float x, float y, float speed) const;
    int ShardCap() const;
    void SpawnSpike();
    void SpawnMines();
    void SpawnCluster();
    void SpawnWave();
    void SpawnFan();
    void SpawnSide();
    void SpawnTop();
    void SpawnDrones();
    void SpawnPincer();
    void SpawnMeteor();
    // The boss's charge orb (its trigger is the boss's); null when the shard cap is reached.
    Spike* SpawnCharge();
    void StepSpikes(float dt);
    void HitSpike(int i, float dmg);
    void KillSpike(int i);
    void CellTick(float dt);
    void PlayerCollision(float dt);

    // Boss fight
    bool BossShielded(int row) const;
    bool CoreGuarded(const Slab& s) const;
    bool Intangible(int idx) const;
    void BossArrive();
    void BossUpdate(float dt);
    bool BossVertical(float dt);
    void NextPhase(int phase);
    bool OnBossSlabKilled(Slab& s);

    // Boss band mechanics
    bool ShiftRows(int r0, int r1, int c0, int c1, int dir, bool force);
    void Move(int from, int to);
    bool ShiftBoss(int dir);
    void PutCell(int c, int r, CellKind k, float hp, uint8_t tint);
    void ClearCell(int c, int r);
    void RebuildShell();
    void ReviveSlab(Slab& s, float share);
    void DropGate(int x, int y, GateType g);
    void Patrol(float dt);
    void Rotor(float dt, float rate);
    void Mason(float dt, float rate);
    void Blink(float dt);

    // Overdrive and active abilities
    bool TryOverdrive();
    void UseEmp();
    void UseFreeze();
    void UseOrbital();
    void Revive();
    // Orbital strikes: the second half of StepPending.
    void StepStrikes(float dt);

    // World centre of a cell and of a slab's bounding box.
    Vec2 CellCentre(int c, int r) const { return {c + 0.5f, GridY0() + r + 0.5f}; }
    Vec2 SlabCentre(const Slab& s) const { return {s.x + s.w / 2.0f, GridY0() + s.y + s.h / 2.0f}; }
    // perks.dmgMul x DamageMul(dmgLv): the factor on every player weapon's damage.
    float DamageFactor() const;

private:
    void ComputeSlabBox(Slab& s) const;
};

}  // namespace lumo
