#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "battle/BattleState.h"
#include "battle/Bolt.h"
#include "battle/Bullet.h"
#include "battle/Carry.h"
#include "battle/Fx.h"
#include "battle/Loadout.h"
#include "battle/Missile.h"
#include "battle/Mod.h"
#include "battle/Orb.h"
#include "battle/Pending.h"
#include "battle/Perks.h"
#include "battle/Spike.h"
#include "battle/Strike.h"
#include "levels/LevelData.h"
#include "shared/Random.h"
#include "shared/Vec2.h"

namespace lumo {

// One run of one level or endless wave. The caller sets `aim`, calls Update(dt) and drains `fx`.
// The rules are split by role: Battle.cpp (state, frame step, scroll, end), BattleGun.cpp (gun,
// bullets, damage, blasts), BattleWeapons.cpp, BattleHazards.cpp, BattleBoss.cpp, BattleBand.cpp,
// BattleAbilities.cpp.
class Battle {
public:
    static constexpr int C = 36;
    static constexpr int HurtWall = 100;
    static constexpr int HurtShard = 101;
    static constexpr int HurtOther = 102;

    Battle(LevelData level, Loadout lo, const lumo::Carry* carry = nullptr);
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

    // Turret
    float shield = 0, maxShield = 0;
    float hurtFlash = 0;
    std::array<int, GateTypeCount> power{};
    int caliber = 0;
    float freeze = 0;
    float overdrive = 0;
    float charge = 0;
    bool readyAnnounced = false;

    // Score and economy
    int destroyed = 0;
    int remaining = 0;
    int coins = 0;
    float coinFrac = 0;
    int64_t score = 0;
    int combo = 0, bestCombo = 0;
    float comboTimer = 0;
    int lastMilestone = 0;
    int healCount = 0;

    // Cells
    std::vector<float> heat;
    std::vector<float> hp0;
    std::vector<int> hot;

    // Projectiles and hazards
    std::array<Bullet, 900> bullets{};
    int bulletCount = 0;
    std::vector<Bolt> bolts;
    std::vector<Missile> missiles;
    std::vector<Orb> orbs;
    std::vector<Spike> spikes;
    std::vector<Pending> pending;
    std::vector<Strike> strikes;

    // Cool-downs
    float fireCd = 0;
    float boltCd = 0.5f;
    float missileCd = 0.6f;
    float laserCd = 1.2f;
    float laserTickCd = 0;
    float laserTime = 0;
    float plasmaCd = 1.2f;
    float wingCd = 0;
    int wingTurn = 0;
    std::array<Vec2, 2> wingAim{};
    float cellTick = 0;
    float turretCd = 1.5f;
    float meteorCd = 4;

    // Boss
    Slab* core = nullptr;
    std::vector<Slab*> cores;
    std::vector<Slab*> guards;
    bool bossHover = false;
    float hoverY = 39;
    int bossPhase = 0;
    float bossTime = 0;
    float stun = 0;
    float bossX = 0;
    int bossApplied = 0;
    float bossShift = 0;
    int bossDir = 1;
    int slamState = 0;  // 0 none, 1 descending, 2 returning
    bool slamming = false;
    float slamDealt = 0;
    float guardDown = 0;
    Slab* twinOpen = nullptr;
    float twinT = 0;
    bool bossBlink = false;
    float blinkT = 0;
    float rotorT = 0;
    int rotorPos = 0;
    float masonT = 0;
    float pincerT = 3;
    float tSpike = 2.5f, tSide = 3, tTop = 4, tDrone = 3, tCharge = 6, tSlam = 9, tMine = 3.5f, tCluster = 4,
          tWave = 2.5f;
    int volley = 0;
    std::vector<CellKind> shellKind;
    std::vector<float> shellHp;
    std::vector<uint8_t> shellTint;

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
    bool InBand(int row) const;
    // 64-bit hash of the grid, the slabs and the scalar state: equal battles hash equal.
    uint64_t StateHash() const;

    // Properties
    float GridY0() const { return ViewTop + 1 - scroll; }
    int RowAt(float worldY) const;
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
    bool OverdriveReady() const { return charge >= 520 && overdrive <= 0; }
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
    std::vector<std::vector<Vec2>> boltPool;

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
