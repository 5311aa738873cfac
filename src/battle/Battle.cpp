/*
 * Sets up a battle from a level, advances it one frame at a time, and hashes its state. Update
 * runs the rule steps in a fixed order: timers, scrolling, weapons and boss, projectiles, then
 * collision and the end test. The steps share no state but the Battle passed to them, and report
 * what happened through Emit into fx, which the caller drains. Random choices draw from the
 * battle's own generator, seeded from the level number, so reordering steps that draw would change
 * how a battle plays out.
 */
#include "battle/BattleRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "battle/Balance.h"
#include "levels/LevelGen.h"
#include "shared/MathUtil.h"

namespace lumo {

static_assert(Balance::Cols == LevelData::Cols && Balance::Cols == LevelGen::C, "one grid width");

// The table is indexed by the enum's value, so its order must follow FxType. Too many names fail
// to compile, but a missing one leaves a null entry at the end.
const char* FxTypeName(FxType t) {
    static const char* const names[FxTypeCount] = {
        "Hit",         "Debris",       "Explosion", "GateBreak",  "Shock",         "Orbital", "Hurt",
        "Death",       "Coin",         "Muzzle",    "OverdriveOn", "OverdriveOff", "BossDeath", "SpikeDeath",
        "Freeze",      "Win",          "Combo",     "CoreHit",    "MissileLaunch", "Zap",     "BossArrive",
        "SpikeSpawn",  "Ready",        "Warn",      "Interrupt",  "PhaseShift",    "Swap",    "Revive",
        "GenBreak",    "Deflect",      "ChargeFire", "Egg",
    };
    const int i = static_cast<int>(t);
    return i >= 0 && i < FxTypeCount ? names[i] : "?";
}

// L is declared before rng and so is initialized first, which lets the seed read L.level after the
// move; level 3 seeds with 100.
Battle::Battle(LevelData level, Loadout lo, const lumo::Carry* carried)
    : L(std::move(level)), loadout(lo), rng(L.level * 31 + 7) {
    // Warm the lists up front so the frame step does not allocate in a running battle.
    pools.bolts.reserve(16);
    pools.missiles.reserve(64);
    pools.orbs.reserve(32);
    pools.spikes.reserve(2 * Balance::MaxShards + 8);
    pools.pending.reserve(256);
    pools.strikes.reserve(16);
    fx.reserve(4096);

    // Only the pointer is kept, so the caller's perks must outlive the battle. Replacing null here
    // lets the rules read perks without a test.
    perks = lo.perks ? lo.perks : &Perks::None();
    tier = Balance::TurretTier(lo);
    // One point buffer for every bolt that can be alive at once, each long enough for the longest
    // chain these perks allow (the muzzle, then every cell visited).
    const size_t boltPoints =
        static_cast<size_t>(Balance::LightningChains(Balance::MaxPower) + std::max(0, perks->chainsAdd) + 2);
    // Sized by the capacity, not by 16, because reserve may grant more room than asked.
    pools.boltPool.resize(pools.bolts.capacity());
    for (std::vector<Vec2>& pts : pools.boltPool) pts.reserve(boltPoints);

    const int n = L.CellCount();
    heat.assign(n, 0.0f);
    hp0 = L.hp;
    hot.reserve(n);

    // Shield level 3 gives 16. A carried state replaces this at the end of the constructor.
    carry.shield = carry.maxShield = 10 + 2.0f * lo.shieldLv;

    remaining = 0;
    for (int i = 0; i < n; i++) {
        if (L.kind[i] != CellKind::Empty) remaining++;
    }

    // Boss set-up.
    boss.hoverY = L.big ? Balance::BossHoverY : Balance::MiniBossHoverY;
    // Each box is computed before the slab is used, because InBand needs the row that
    // ComputeSlabBox writes. The boss lists hold pointers into L.slabs, so those slabs must stay
    // at their addresses for the whole battle.
    for (Slab& s : L.slabs) {
        if (s.id == 0) continue;
        if (s.kind == CellKind::Core) {
            BattleRules::ComputeSlabBox(*this, s);
            boss.cores.push_back(&s);
        } else if (s.kind == CellKind::Generator) {
            BattleRules::ComputeSlabBox(*this, s);
            if (InBand(s.y)) boss.guards.push_back(&s);
        }
    }
    boss.core = boss.twinOpen = boss.cores.empty() ? nullptr : boss.cores.front();
    // This takes one draw from the generator, so moving or removing it shifts every later random
    // result.
    boss.bossDir = rng.Next(2) != 0 ? -1 : 1;
    // A big boss drops a pair of gates at each phase change: room for them now.
    if (L.big && !boss.cores.empty()) {
        // Three phases mean two changes and so four more slabs: 2 * 3 - 2. The max with 1 keeps an
        // empty phase list from asking for less than the current size.
        L.slabs.Reserve(L.slabs.size() + 2 * std::max<size_t>(L.def.phases.size(), 1) - 2);
    }

    if (carried) {
        carry = *carried;
        destroyed = 0;
    }
}

// Scans the whole grid for cells with both the slab's id and its kind, and stores their bounding
// box. Cells in columns 4 to 6 and rows 10 to 11 give x 4, y 10, w 3, h 2. If no cell matches, the
// old box stays.
void BattleRules::ComputeSlabBox(const Battle& b, Slab& s) {
    int c0 = Battle::C, c1 = -1, r0 = b.L.rows, r1 = -1;
    for (int r = 0; r < b.L.rows; r++) {
        for (int c = 0; c < Battle::C; c++) {
            const int i = LevelData::Index(c, r);
            if (b.L.slab[i] != s.id || b.L.kind[i] != s.kind) continue;
            c0 = std::min(c0, c);
            c1 = std::max(c1, c);
            r0 = std::min(r0, r);
            r1 = std::max(r1, r);
        }
    }
    if (c1 < 0) return;
    s.x = c0;
    s.y = r0;
    s.w = c1 - c0 + 1;
    s.h = r1 - r0 + 1;
}

void Battle::Update(float dt) {
    // Once the battle is won or lost, further calls change nothing, not even the time.
    if (state != BattleState::Playing) return;
    time += dt;
    if (hurtFlash > 0) hurtFlash -= dt;
    if (comboTimer > 0) {
        comboTimer -= dt;
        if (comboTimer <= 0) {
            combo = 0;
            lastMilestone = 0;
        }
    }
    if (freeze > 0) freeze -= dt;
    deflectFx = false;
    if (overdrive > 0) {
        overdrive -= dt;
        // Sent once, in the step where the timer crosses zero, since the outer test skips it
        // afterwards.
        if (overdrive <= 0) BattleRules::Emit(*this, FxType::OverdriveOff, Balance::PlayerX, 2.6f);
    }

    // Only cells listed in hot are cooled. A cooled cell is replaced by the last entry; walking
    // backwards means that entry has already been handled this frame, so none is skipped.
    for (int k = static_cast<int>(hot.size()) - 1; k >= 0; k--) {
        const int i = hot[k];
        heat[i] -= 7 * dt;
        if (heat[i] <= 0) {
            heat[i] = 0;
            hot[k] = hot.back();
            hot.pop_back();
        }
    }
    for (Slab& s : L.slabs) {
        if (s.heat > 0) s.heat -= 5 * dt;
    }

    // Scrolling comes first so that the weapons and projectiles below work with this frame's grid
    // position.
    BattleRules::Scroll(*this, dt);

    // A dying boss stops all firing and boss actions, while what is already in flight keeps moving
    // below.
    if (!bossDying) {
        BattleRules::Fire(*this, dt);
        BattleRules::Lightning(*this, dt);
        BattleRules::Laser(*this, dt);
        BattleRules::Missiles(*this, dt);
        BattleRules::Wingmen(*this, dt);
        BattleRules::Plasma(*this, dt);
        BattleRules::CellTick(*this, dt);
        BattleRules::BossUpdate(*this, dt);
    }

    BattleRules::StepBullets(*this, dt);
    BattleRules::StepMissiles(*this, dt);
    BattleRules::StepOrbs(*this, dt);
    BattleRules::StepSpikes(*this, dt);
    BattleRules::StepPending(*this, dt);

    for (int k = static_cast<int>(pools.bolts.size()) - 1; k >= 0; k--) {
        pools.bolts[k].ttl -= dt;
        if (pools.bolts[k].ttl <= 0) BattleRules::RetireBolt(*this, k);
    }

    BattleRules::PlayerCollision(*this, dt);
    // Runs last so that damage dealt in any step of this frame counts before the result is
    // decided.
    BattleRules::CheckEnd(*this, dt);
}

// Raising scroll lowers GridY0 and so brings the grid down. Lowest rows that are empty or have
// sunk below 0.6 are passed over first, so lowRow marks the lowest row that still matters. A
// freeze or a dying boss holds everything, including the hovering boss.
void BattleRules::Scroll(Battle& b, float dt) {
    if (b.freeze > 0 || b.bossDying) return;
    float speed = b.L.speed;
    if (b.overdrive > 0) speed *= Balance::OverdriveScrollMul;

    while (b.lowRow < b.L.rows && (b.GridY0() + b.lowRow < 0.6f || b.RowEmpty(b.lowRow))) b.lowRow++;

    // With ViewTop at 78 the limit is 48.36: while the lowest row is above it, the grid closes in
    // at 3.5 times the level speed. This replaces the overdrive speed rather than adding to it.
    if (b.GridY0() + b.lowRow > b.ViewTop * 0.62f) speed = b.L.speed * 3.5f;

    if (!b.boss.cores.empty() && !b.bossDying) {
        if (b.boss.bossHover) {
            BossVertical(b, dt);
            return;
        }
        // When the boss's bottom row comes down to the hover height, normal scrolling ends for
        // good and BossVertical takes over. The flag makes the arrival happen once.
        if (b.GridY0() + b.L.bossRow <= b.boss.hoverY) {
            b.boss.bossHover = true;
            BossArrive(b);
            Emit(b, FxType::BossArrive, Balance::PlayerX, b.GridY0() + b.L.bossRow + b.L.bossH / 2.0f, 6);
            BossVertical(b, dt);
            return;
        }
    }
    b.scroll += speed * dt;
}

// The shield is tested first, so running out of it while the boss is dying counts as a loss.
void BattleRules::CheckEnd(Battle& b, float dt) {
    if (b.carry.shield <= 0) {
        b.state = BattleState::Lost;
        // Hurt can take the shield below zero; it is brought back to 0 before anyone reads the
        // result.
        b.carry.shield = 0;
        Emit(b, FxType::Death, Balance::PlayerX, 4.6f, 6);
        return;
    }
    if (b.bossDying) {
        b.endTimer -= dt;
        if (b.endTimer <= 0) {
            b.state = BattleState::Won;
            Emit(b, FxType::Win, Balance::PlayerX, b.ViewTop / 2);
        }
    }
}

lumo::Carry Battle::Carry() const { return carry; }

void BattleRules::Emit(Battle& b, FxType t, float x, float y, int tint, float a) {
    // The record stores a before tint, the reverse of the parameter order.
    b.fx.push_back(Fx{t, x, y, a, tint});
}

// Only lowers the shield and breaks the combo; the loss itself is decided by CheckEnd. The effect
// carries the source in its tint and the damage in its a.
void BattleRules::Hurt(Battle& b, float dmg, float x, float y, int source) {
    b.carry.shield -= dmg;
    b.combo = 0;
    b.lastMilestone = 0;
    b.hurtFlash = 0.25f;
    Emit(b, FxType::Hurt, x, y, source, dmg);
}

// A cell outside the grid counts as free, so callers may pass any column and row.
bool Battle::Occupied(int c, int r) const {
    return c >= 0 && c < C && r >= 0 && r < L.rows && L.kind[LevelData::Index(c, r)] != CellKind::Empty;
}

// Does not check r, which must lie in 0..rows-1; Scroll tests lowRow against the row count before
// calling.
bool Battle::RowEmpty(int r) const {
    for (int c = 0; c < C; c++) {
        if (L.kind[LevelData::Index(c, r)] != CellKind::Empty) return false;
    }
    return true;
}

Vec2 Battle::AimDir() const { return {Sin(aim), Cos(aim)}; }
float Battle::BarrelWidth() const { return Balance::BarrelWidth(carry.caliber); }
float Battle::MuzzleDist() const { return Balance::MuzzleDist(tier, carry.caliber); }
int Battle::FirstVisibleRow() const { return std::max(0, RowAt(0)); }
// Gives -1 while no row has entered the view: at scroll 0 the grid starts one unit above ViewTop.
// Loops up to this row then do not run.
int Battle::LastVisibleRow() const { return std::min(L.rows - 1, RowAt(ViewTop)); }

// With ViewTop 78 and 100 rows the full way is 175.4, so a scroll of 87.7 gives 0.5.
float Battle::Progress() const { return Clamp01(scroll / (ViewTop + L.rows - 2.6f)); }

float Battle::DestroyedShare() const {
    if (L.totalCells <= 0) return 0.0f;
    // Rebuilt hull and mason cells can be destroyed too, but the level never counted them.
    return std::min(1.0f, static_cast<float>(destroyed) / static_cast<float>(L.totalCells));
}

int Battle::Stars() const {
    if (L.totalCells <= 0) return 1;
    const float share = DestroyedShare();
    if (share >= Balance::Star3) return 3;
    if (share >= Balance::Star2) return 2;
    return 1;
}

// Chapters past 9 count only 0.6 each: chapter 12 gives 10.8.
float Battle::Ch() const { return L.chapter <= 9 ? static_cast<float>(L.chapter) : 9 + 0.6f * (L.chapter - 9); }

// Chapter 4, wave 2 gives 0.62 + 0.34 + 0.03 = 0.99 for a big boss level and about 1.24 for any
// other.
float Battle::Threat() const { return (0.62f + 0.085f * Ch() + 0.015f * L.wave) * (L.big ? 1.0f : 1.25f); }

Mod Battle::Mods() const {
    const auto& phases = L.def.phases;
    if (phases.empty()) return Mod::None;
    // A phase number outside the list uses the nearest entry: with three phases, 5 reads the last
    // and -1 the first.
    return phases[std::min<size_t>(static_cast<size_t>(std::max(boss.bossPhase, 0)), phases.size() - 1)];
}

bool Battle::Has(Mod m) const { return lumo::Has(Mods(), m); }

Vec2 Battle::BossCentre() const {
    return {Balance::PlayerX + boss.bossApplied + boss.bossShift, GridY0() + L.bossRow + L.bossH / 2.0f};
}

// Dead cores still count in the total: of two cores with 100 each, one dead and one at 50 gives
// 0.25.
float Battle::BossHpFrac() const {
    float have = 0, total = 0;
    for (const Slab* s : boss.cores) {
        if (s->alive) have += std::max(s->hp, 0.0f);
        total += s->maxHp;
    }
    return total == 0 ? 0.0f : have / total;
}

// True in the last 1.6 seconds of each 4-second cycle: at time 5 the remainder is 1 and it is
// false, at time 7 it is 3 and it is true.
bool Battle::PhaseOut() const { return std::fmod(time, 4.0f) > 2.4f; }

float BattleRules::DamageFactor(const Battle& b) { return b.perks->dmgMul * Balance::DamageMul(b.loadout.dmgLv); }

namespace {

// What the state hashes share: the field-by-field walk of values, sizes and arrays; Bytes is each
// hash's own.
template <typename Self>
class Hasher {
public:
    // Hashes the raw bytes, so T must have no padding; records go through Values one field at a
    // time instead.
    template <typename T>
    void Value(const T& v) {
        static_cast<Self*>(this)->Bytes(&v, sizeof v);
    }
    // Each value in turn, field by field: a record's padding bytes are not part of its value.
    template <typename... T>
    void Values(const T&... v) {
        (Value(v), ...);
    }
    // Sizes as 64-bit: size_t is 4 bytes in the browser build, and a hash must not depend on it.
    template <typename T>
    void Size(const std::vector<T>& v) {
        Value(static_cast<uint64_t>(v.size()));
    }
    template <typename T>
    void Array(const std::vector<T>& v) {
        // The length goes in first, so the same bytes split differently between two neighbouring
        // arrays hash differently.
        Size(v);
        if (!v.empty()) static_cast<Self*>(this)->Bytes(v.data(), v.size() * sizeof(T));
    }
};

class Fnv : public Hasher<Fnv> {
public:
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; i++) {
            // Each byte is mixed into the running h, so the result depends on the order of the
            // calls as well as on their data.
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    uint64_t h = 1469598103934665603ull;
};

// Eight bytes a step (little-endian on every target we build), about ten times FNV's speed.
class Words : public Hasher<Words> {
public:
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        // Copying with memcpy allows data at any alignment. Each call handles its own tail, so
        // joining or splitting calls changes the hash even when the bytes are the same.
        for (; n >= 8; b += 8, n -= 8) {
            uint64_t w;
            std::memcpy(&w, b, 8);
            Mix(w);
        }
        if (n > 0) {
            uint64_t w = 0;
            std::memcpy(&w, b, n);
            // The tail has at most 7 bytes, which leaves the top byte free for its length; one
            // zero byte and two zero bytes therefore mix differently.
            Mix(w ^ static_cast<uint64_t>(n) << 56);
        }
    }
    void Mix(uint64_t w) {
        h = (h ^ w) * 0x9e3779b97f4a7c15ull;
        // A multiplication carries changes only towards the higher bits; this folds the high bits
        // back into the low ones.
        h ^= h >> 29;
    }
    uint64_t h = 0x6a09e667f3bcc909ull;
};

// Both hashes take this one walk, so its order and field list define their values. Adding,
// removing or moving a field changes them, and hashes recorded in earlier replays no longer match.
// A new field that affects play belongs here, or two differing battles could hash equal.
template <typename H>
void HashState(const Battle& b, H& f) {
    f.Array(b.L.kind);
    f.Array(b.L.hp);
    f.Array(b.L.tint);
    f.Array(b.L.slab);
    for (const Slab& s : b.L.slabs) {
        f.Values(s.id, s.x, s.y, s.w, s.h, s.kind, s.gate, s.hp, s.maxHp, s.timer, s.alive, s.regrown, s.heat);
    }
    // The generator's whole state: its fields are 32-bit integers, so its bytes are its value.
    static_assert(std::has_unique_object_representations_v<Random>);
    f.Value(b.rng);

    f.Values(b.state, b.time, b.aim, b.ViewTop, b.scroll, b.lowRow, b.endTimer, b.bossDying);

    const Perks& p = *b.perks;
    f.Values(b.loadout.dmgLv, b.loadout.fireLv, b.loadout.shieldLv, b.loadout.chargeLv, b.tier);
    f.Values(p.dmgMul, p.fireMul, p.chargeMul, p.laserMul, p.bombMul, p.contactMul, p.overdriveAdd, p.comboAdd,
             p.chainsAdd, p.missileAdd, p.pierceAdd, p.shardCoins, p.healEvery);

    const Carry& c = b.carry;
    f.Values(c.power, c.caliber, c.shield, c.maxShield, c.charge, c.coins, c.bestCombo, c.score);

    f.Values(b.hurtFlash, b.freeze, b.overdrive, b.readyAnnounced, b.destroyed, b.remaining, b.coinFrac, b.combo,
             b.comboTimer, b.lastMilestone, b.healCount);
    f.Array(b.heat);
    f.Array(b.hp0);
    f.Array(b.hot);

    // Only the first bulletCount entries are live; what lies behind them is left over and must not
    // affect the hash.
    f.Value(b.pools.bulletCount);
    for (int i = 0; i < b.pools.bulletCount; i++) {
        const Bullet& u = b.pools.bullets[i];
        f.Values(u.x, u.y, u.vx, u.vy, u.dmg, u.pierce, u.last, u.hot, u.frag);
    }
    f.Size(b.pools.spikes);
    for (const Spike& s : b.pools.spikes) {
        f.Values(s.x, s.y, s.vx, s.vy, s.hp, s.dmg, s.r, s.delay, s.homing, s.wob, s.phase, s.y0, s.kind, s.tint);
    }
    f.Size(b.pools.missiles);
    for (const Missile& m : b.pools.missiles) f.Values(m.x, m.y, m.vx, m.vy, m.life, m.tc, m.tr);
    f.Size(b.pools.orbs);
    for (const Orb& o : b.pools.orbs) f.Values(o.x, o.y, o.vx, o.vy, o.r, o.dmg, o.tick, o.life);
    f.Size(b.pools.pending);
    for (const Pending& p : b.pools.pending) f.Values(p.t, p.gx, p.gy, p.r, p.dmg, p.cell, p.hurts);
    f.Size(b.pools.strikes);
    for (const Strike& s : b.pools.strikes) f.Values(s.t, s.col);

    const Cooldowns& cd = b.cd;
    f.Values(cd.fireCd, cd.boltCd, cd.missileCd, cd.laserCd, cd.laserTickCd, cd.laserTime, cd.plasmaCd, cd.wingCd,
             cd.wingTurn, cd.wingAim, cd.cellTick, cd.turretCd, cd.meteorCd);

    // Slabs by id: the pointers differ from run to run, the slabs they name do not.
    const auto id = [](const Slab* s) { return s ? s->id : -1; };
    const BossFight& boss = b.boss;
    f.Value(id(boss.core));
    f.Size(boss.cores);
    for (const Slab* s : boss.cores) f.Value(id(s));
    f.Size(boss.guards);
    for (const Slab* s : boss.guards) f.Value(id(s));
    f.Values(boss.bossHover, boss.hoverY, boss.bossPhase, boss.bossTime, boss.stun, boss.bossX, boss.bossApplied,
             boss.bossShift, boss.bossDir, boss.slamState, boss.slamming, boss.slamDealt, boss.guardDown,
             id(boss.twinOpen), boss.twinT, boss.bossBlink, boss.blinkT, boss.rotorT, boss.rotorPos, boss.masonT,
             boss.pincerT);
    f.Values(boss.tSpike, boss.tSide, boss.tTop, boss.tDrone, boss.tCharge, boss.tSlam, boss.tMine, boss.tCluster,
             boss.tWave, boss.volley);
    f.Array(boss.shellKind);
    f.Array(boss.shellHp);
    f.Array(boss.shellTint);
}

}  // namespace

uint64_t Battle::StateHash() const {
    // The hasher starts fresh on each call, so the result depends on the battle's current state
    // and not on earlier calls.
    Fnv f;
    HashState(*this, f);
    return f.h;
}

uint64_t Battle::CheckHash() const {
    Words f;
    HashState(*this, f);
    return f.h;
}

}  // namespace lumo
