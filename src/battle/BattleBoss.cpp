// The boss fight: protection rules, arrival, per-step update, phases, slam and falls.
#include <algorithm>
#include <array>
#include <cmath>

#include "battle/Balance.h"
#include "battle/BattleRules.h"

namespace lumo {

namespace {

constexpr int ChargeOrbKind = 4;

// Counts an attack timer down; true when it has run out.
bool Due(float& timer, float step) {
    // The timer is not reset here, so the caller sets the next delay. Callers test the boss's Mod
    // first, and the short-circuit leaves the timer of an attack it lacks untouched.
    timer -= step;
    return timer <= 0;
}

}  // namespace

// Until the boss hovers, its whole band deflects hits; Damage asks this before it looks at the
// cell's kind.
bool Battle::BossShielded(int row) const { return !boss.bossHover && !boss.cores.empty() && InBand(row); }

// A core is closed before the boss hovers, while a guard lives and the guardDown pause is not
// running, or while another living twin is the open one. If the open twin is dead or unset, the
// last rule blocks nothing.
bool Battle::CoreGuarded(const Slab& s) const {
    if (!boss.bossHover) return true;
    if (Has(Mod::Guard) && boss.guardDown <= 0) {
        for (const Slab* g : boss.guards) {
            if (g->alive) return true;
        }
    }
    if (Has(Mod::Twin) && boss.twinOpen && boss.twinOpen->alive && &s != boss.twinOpen) return true;
    return false;
}

bool BattleRules::Intangible(const Battle& b, int idx) {
    // Phase cells follow a 4 s cycle, solid up to 2.4 s and intangible for the rest: at time 5 the
    // remainder is 1 and they can be hit, at time 7 it is 3 and shots pass through.
    if (b.L.kind[idx] == CellKind::Phase && std::fmod(b.time, 4.0f) > 2.4f) return true;
    return b.boss.bossBlink && b.InBand(idx / Battle::C);
}

// Scales the boss and then records its hull. It must run once per boss, since a second call would
// multiply the scaled values again. With Multi 2, Rapid 1, Laser 2 and Pierce 1, m is 1 + 0.9 +
// 0.5 + 0.1 = 2.5.
void BattleRules::BossArrive(Battle& b) {
    auto lv = [&b](GateType g) { return b.carry.power[static_cast<int>(g)]; };
    // The cores grow with the player's firepower; the shield level does not count.
    const float m = 1 + 0.3f * (lv(GateType::Multi) + lv(GateType::Rapid)) +
                    0.25f * (lv(GateType::Lightning) + lv(GateType::Laser) + lv(GateType::Missile) +
                             lv(GateType::Shrapnel) + lv(GateType::Wingman) + lv(GateType::Plasma)) +
                    0.1f * lv(GateType::Pierce);
    for (Slab* c : b.boss.cores) c->hp = c->maxHp = m * c->maxHp;

    // The hull grows more slowly than the cores: m = 2.5 gives h = 1.525.
    const float h = 0.4f + 0.45f * m;
    const int r0 = std::max(b.L.bossRow, 0), r1 = std::min(b.L.bossRow + b.L.bossH, b.L.rows);
    for (int r = r0; r < r1; r++) {
        for (int c = 0; c < Battle::C; c++) {
            const int i = LevelData::Index(c, r);
            if (b.L.kind[i] == CellKind::Shell || b.L.kind[i] == CellKind::Armor) b.L.hp[i] = b.hp0[i] = h * b.L.hp[i];
        }
    }

    // The snapshot is taken after the scaling, so RebuildShell restores the stronger hull. Its
    // first row is bossRow even if that lies outside the grid; such rows simply stay empty.
    const size_t n = static_cast<size_t>(std::max(b.L.bossH, 0)) * Battle::C;
    b.boss.shellKind.assign(n, CellKind::Empty);
    b.boss.shellHp.assign(n, 0.0f);
    b.boss.shellTint.assign(n, 0);
    for (int r = r0; r < r1; r++) {
        for (int c = 0; c < Battle::C; c++) {
            const int i = LevelData::Index(c, r);
            if (b.L.kind[i] != CellKind::Shell && b.L.kind[i] != CellKind::Armor) continue;
            const size_t si = static_cast<size_t>(r - b.L.bossRow) * Battle::C + c;
            b.boss.shellKind[si] = b.L.kind[i];
            b.boss.shellHp[si] = b.L.hp[i];
            b.boss.shellTint[si] = b.L.tint[i];
        }
    }
}

// Runs one step of the fight in a fixed order: guard revival, phase change, stun, then movement
// and attacks. The earlier parts still run during a stun, while a freeze stops everything except
// the fading of core heat.
void BattleRules::BossUpdate(Battle& b, float dt) {
    // Room for the hull snapshot from the first step on, so the arrival mid-level does not allocate.
    if (!b.boss.bossHover && b.boss.shellKind.capacity() == 0 && !b.boss.cores.empty() && b.L.bossH > 0) {
        const size_t n = static_cast<size_t>(b.L.bossH) * Battle::C;
        b.boss.shellKind.reserve(n);
        b.boss.shellHp.reserve(n);
        b.boss.shellTint.reserve(n);
    }
    for (Slab* c : b.boss.cores) {
        if (c->heat > 0) c->heat -= 5 * dt;
    }
    if (!b.boss.bossHover || b.bossDying || b.boss.cores.empty() || b.freeze > 0) return;
    b.boss.bossTime += dt;

    if (b.boss.guardDown > 0) {
        b.boss.guardDown -= dt;
        // Guards come back with full hit points once the pause ends. The countdown sits above the
        // stun check, so stunning the boss does not lengthen the pause.
        if (b.boss.guardDown <= 0) {
            for (Slab* g : b.boss.guards) {
                if (!g->alive) ReviveSlab(b, *g, 1);
            }
        }
    }

    const int phases = static_cast<int>(b.L.def.phases.size());
    if (phases > 0) {
        // With three phases, 60% health gives 0.4 * 3 = 1.2, so phase 1; zero health would give 3
        // and is capped at 2. Phases only move forward, even if a regrown core raises the health
        // again.
        const int target = std::min(phases - 1, static_cast<int>((1 - b.BossHpFrac()) * phases));
        if (b.boss.bossPhase < target) NextPhase(b, target);
    }

    // NextPhase has just set stun if the phase changed, so no attack follows in that same step.
    if (b.boss.stun > 0) {
        b.boss.stun -= dt;
        return;
    }

    const float d = 1 - b.BossHpFrac();
    // Enrage speeds the boss up over time: 1.5 times after 25 s, and 2.2 times from 60 s on.
    const float e = b.Has(Mod::Enrage) ? 1 + std::min(b.boss.bossTime / 50, 1.2f) : 1.0f;
    const float rate = b.Threat() * (1 + 0.45f * d) * e;
    const float step = rate * dt;

    if (b.Has(Mod::Patrol) && !b.boss.slamming && !b.boss.bossBlink) Patrol(b, dt);

    if (b.Has(Mod::Spikes) && Due(b.boss.tSpike, step)) {
        b.boss.tSpike = 2;
        SpawnSpike(b);
        if (d > 0.5f) SpawnSpike(b);
        if (d > 0.67f && b.L.big && b.boss.volley % 3 == 0) SpawnFan(b);
    }
    if (b.Has(Mod::Side) && Due(b.boss.tSide, step)) {
        b.boss.tSide = 2.6f;
        SpawnSide(b);
        if (d > 0.5f || b.L.big) SpawnSide(b);
    }
    if (b.Has(Mod::Top) && Due(b.boss.tTop, step)) {
        b.boss.tTop = 3.2f;
        SpawnTop(b);
        SpawnTop(b);
    }
    if (b.Has(Mod::Drones) && Due(b.boss.tDrone, step)) {
        b.boss.tDrone = 4;
        SpawnDrones(b);
    }
    if (b.Has(Mod::Mines) && Due(b.boss.tMine, step)) {
        b.boss.tMine = 5.5f;
        SpawnMines(b);
    }
    if (b.Has(Mod::Cluster) && Due(b.boss.tCluster, step)) {
        b.boss.tCluster = 6;
        SpawnCluster(b);
    }
    if (b.Has(Mod::Wave) && Due(b.boss.tWave, step)) {
        b.boss.tWave = 3.6f;
        SpawnWave(b);
    }
    // A second charge orb waits (the timer stays run out) until the first one is gone.
    if (b.Has(Mod::Charge) && Due(b.boss.tCharge, step) &&
        std::none_of(b.pools.spikes.begin(), b.pools.spikes.end(),
                     [](const Spike& s) { return s.kind == ChargeOrbKind; })) {
        b.boss.tCharge = 9;
        // If no orb could be spawned, the next try comes after 1 instead of 9.
        if (!SpawnCharge(b)) b.boss.tCharge = 1;
    }

    if (b.Has(Mod::Twin) && b.boss.cores.size() > 1) {
        b.boss.twinT += dt;
        if (b.boss.twinT >= Balance::TwinSwap) {
            b.boss.twinT = 0;
            const int n = static_cast<int>(b.boss.cores.size());
            const int living = static_cast<int>(
                std::count_if(b.boss.cores.begin(), b.boss.cores.end(), [](const Slab* c) { return c->alive; }));
            // With fewer than two living cores there is nothing to swap to, and the search below
            // relies on finding a living one.
            if (living >= 2) {
                const auto at = std::find(b.boss.cores.begin(), b.boss.cores.end(), b.boss.twinOpen);
                Slab* next = nullptr;
                if (at != b.boss.cores.end() && b.boss.twinOpen->alive) {
                    const int k = static_cast<int>(at - b.boss.cores.begin());
                    // Goes round the list from the open core, wrapping at the end and leaving out
                    // the core itself: with three cores and k = 2 it tries 0, then 1.
                    for (int j = 1; j < n && !next; j++) {
                        if (b.boss.cores[(k + j) % n]->alive) next = b.boss.cores[(k + j) % n];
                    }
                } else {
                    next = *std::find_if(b.boss.cores.begin(), b.boss.cores.end(),
                                         [](const Slab* c) { return c->alive; });
                }
                b.boss.twinOpen = next;
                const Vec2 c = b.SlabCentre(*b.boss.twinOpen);
                Emit(b, FxType::Swap, c.x, c.y, 6);
            }
        }
    }

    if (b.Has(Mod::Regrow)) {
        for (Slab* c : b.boss.cores) {
            // A timer of 0 means that no return is due. OnBossSlabKilled sets it for a core's
            // first death only, so a core comes back at most once, with half its health.
            if (c->alive || c->timer <= 0) continue;
            c->timer -= dt;
            if (c->timer <= 0) ReviveSlab(b, *c, 0.5f);
        }
    }

    if (b.Has(Mod::Rotor)) Rotor(b, dt, rate);
    if (b.Has(Mod::Mason)) Mason(b, dt, rate);
    if (b.Has(Mod::Pincer) && Due(b.boss.pincerT, step)) {
        b.boss.pincerT = 8;
        SpawnPincer(b);
    }
    if (b.Has(Mod::Blink)) Blink(b, dt);

    if (b.Has(Mod::Slam) && !b.boss.slamming && Due(b.boss.tSlam, step)) {
        // Damage adds core hits to slamDealt, so it has to start at zero for BossVertical to
        // measure this slam alone.
        b.boss.slamDealt = 0;
        b.boss.slamState = 1;
        b.boss.slamming = true;
        const Vec2 B = b.BossCentre();
        Emit(b, FxType::Warn, B.x, B.y, 6, 1);
    }
}

// Drives the slam and returns true while it controls the boss's height. In state 1 a growing
// scroll brings the boss down; in state 2 scroll shrinks until the hover height is reached, which
// ends the slam and sets the next delay.
bool BattleRules::BossVertical(Battle& b, float dt) {
    const float y = b.GridY0() + b.L.bossRow;
    if (b.boss.slamState == 2) {
        b.scroll -= 12 * dt;
        if (y >= b.boss.hoverY) {
            b.boss.slamState = 0;
            b.boss.slamming = false;
            b.boss.tSlam = 13;
        }
        return true;
    }
    if (b.boss.slamState != 1) return false;

    float total = 0;
    for (const Slab* c : b.boss.cores) total += c->maxHp;
    // Enough core damage during the fall breaks the slam off: the player is not hurt and the boss
    // is stunned on its way up. This is tested before the freeze, so a boss held still by a freeze
    // can be pushed back too.
    if (b.boss.slamDealt >= Balance::SlamPushShare * total) {
        b.boss.slamState = 2;
        b.boss.stun = 1.5f;
        const Vec2 B = b.BossCentre();
        Emit(b, FxType::Interrupt, B.x, B.y, 0);
    } else if (b.freeze <= 0) {
        b.scroll += 9 * dt;
        if (y <= 10.1f) {
            Hurt(b, Balance::SlamDamage, Balance::PlayerX, 10.1f, Battle::HurtOther);
            Emit(b, FxType::Shock, Balance::PlayerX, 4.6f, 6, 22);
            b.boss.slamState = 2;
        }
    }
    return true;
}

void BattleRules::NextPhase(Battle& b, int phase) {
    b.boss.bossPhase = phase;
    b.boss.stun = 1.2f;
    // The events need the spikes' positions, so they are sent before the list is cleared.
    for (const Spike& s : b.pools.spikes) Emit(b, FxType::SpikeDeath, s.x, s.y, s.tint, 0);
    b.pools.spikes.clear();
    const Vec2 B = b.BossCentre();
    Emit(b, FxType::PhaseShift, B.x, B.y, 6, static_cast<float>(phase));

    b.boss.tSpike = 2;
    b.boss.tSide = 2.5f;
    b.boss.tTop = 3;
    b.boss.tDrone = 2;
    b.boss.tCharge = 4;
    b.boss.tSlam = 6;
    b.boss.tMine = 3;
    b.boss.tCluster = 3;
    b.boss.tWave = 2;
    b.boss.twinT = 0;
    b.boss.bossBlink = false;

    RebuildShell(b);

    // The gates are 4 rows high, so they fill the rows from 9 to 6 below the band's lowest row.
    const int gateRow = b.L.bossRow - 9;
    if (b.boss.slamming || !b.L.big || gateRow <= 0) return;
    std::array<GateType, GateTypeCount> cand{};
    int n = 0;
    for (int g = 0; g < GateTypeCount; g++) {
        // The shield can be offered at any level, other gates only up to level 4.
        if (static_cast<GateType>(g) == GateType::Shield || b.carry.power[g] <= 4) cand[n++] = static_cast<GateType>(g);
    }
    // With a single candidate the redraw below would never end.
    if (n < 2) return;
    // Each draw picks an index into the candidates; the right gate is redrawn until it differs.
    const GateType left = cand[b.rng.Next(n)];
    GateType right = cand[b.rng.Next(n)];
    while (right == left) right = cand[b.rng.Next(n)];
    // A gate is 13 columns wide, so the pair covers columns 2 to 14 and 21 to 33 with a gap
    // between them.
    DropGate(b, 2, gateRow, left);
    DropGate(b, 21, gateRow, right);
}

// Returns true only when the last core has died, which tells KillSlab to start the boss's death.
// KillSlab must have cleared s.alive already, because the tests below count living slabs.
bool BattleRules::OnBossSlabKilled(Battle& b, Slab& s) {
    for (int i = 0; i < b.L.CellCount(); i++) {
        // Matching the kind as well leaves hull cells standing that carry a generator's id. They
        // merely lose its protection in Damage.
        if (b.L.slab[i] == s.id && b.L.kind[i] == s.kind) {
            b.L.kind[i] = CellKind::Empty;
            b.remaining--;
        }
    }
    const Vec2 centre = b.SlabCentre(s);
    if (s.kind == CellKind::Generator) {
        Emit(b, FxType::GenBreak, centre.x, centre.y, 9);
        b.carry.score += 300;
        const auto& guards = b.boss.guards;
        const bool isGuard = std::find(guards.begin(), guards.end(), &s) != guards.end();
        if (isGuard && std::none_of(guards.begin(), guards.end(), [](const Slab* g) { return g->alive; })) {
            b.boss.guardDown = Balance::GuardDownTime;
            const Vec2 at = b.BossCentre();
            Emit(b, FxType::Interrupt, at.x, at.y, 9);
        }
        return false;
    }
    if (std::none_of(b.boss.cores.begin(), b.boss.cores.end(), [](const Slab* c) { return c->alive; })) return true;
    Emit(b, FxType::Explosion, centre.x, centre.y, 6, 5);
    b.carry.score += 1500;
    if (!s.regrown) {
        s.regrown = true;
        s.timer = Balance::RegrowTime;
    }
    if (&s == b.boss.twinOpen) {
        auto it = std::find_if(b.boss.cores.begin(), b.boss.cores.end(), [](const Slab* c) { return c->alive; });
        // The next living core opens at once. With the dead one left in place, CoreGuarded would
        // leave all living twins open until the next swap.
        b.boss.twinOpen = it != b.boss.cores.end() ? *it : nullptr;
    }
    return false;
}

}  // namespace lumo
