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

// One run of one level or endless wave. The caller sets `aim`, calls Update(dt), reads the fields and
// properties, and drains `fx`. The rule steps that Update calls are internal to the simulation
// (battle/BattleRules.h).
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

    // The frame step (the rules it calls are in BattleRules.h, internal to the simulation).
    void Update(float dt);
    lumo::Carry Carry() const;
    // 64-bit hash of everything that decides the battle's future: the grid and slabs, the generator's
    // state, `ViewTop`, the loadout, perks and tier, the turret, score and cells, every projectile and
    // hazard with all its fields, the cool-downs and the boss (slabs by id). Equal battles hash equal,
    // in every build and on every platform (sizes are hashed as 64-bit). Not included: `fx` (output)
    // and the lightning bolts (drawn only).
    uint64_t StateHash() const;
    // The same state hashed eight bytes at a time, about ten times faster: what a replay records
    // once a second. Its values are not StateHash's.
    uint64_t CheckHash() const;

    // What the player does: power-ups picked up outside the grid, overdrive and the three abilities,
    // and a revive after a loss.
    void Grant(GateType g);
    bool TryOverdrive();
    void UseEmp();
    void UseFreeze();
    void UseOrbital();
    void Revive();

    // Cells
    bool Occupied(int c, int r) const;
    bool RowEmpty(int r) const;
    bool InBand(int row) const { return row >= L.bossRow && row < L.bossRow + L.bossH; }
    // World centre of a cell and of a slab's bounding box.
    Vec2 CellCentre(int c, int r) const { return {c + 0.5f, GridY0() + r + 0.5f}; }
    Vec2 SlabCentre(const Slab& s) const { return {s.x + s.w / 2.0f, GridY0() + s.y + s.h / 2.0f}; }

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
    Vec2 Gun() const { return {Balance::PlayerX, 7}; }
    Vec2 PlayerCentre() const { return {Balance::PlayerX, 5.1f}; }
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
    bool BossShielded(int row) const;
    bool CoreGuarded(const Slab& s) const;
    int LaserBeams() const;
    float LaserAngle(int i) const;
    int WingCount() const;
    Vec2 WingPos(int i) const;
    static constexpr float ClusterSplitY = 27;
};

}  // namespace lumo
