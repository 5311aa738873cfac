// The boss fight: protection rules, arrival, per-step update, phases, slam and falls.
#include <algorithm>
#include <array>
#include <cmath>

#include "battle/Balance.h"
#include "battle/Battle.h"

namespace lumo {

namespace {

constexpr int ChargeOrbKind = 4;

// Counts an attack timer down; true when it has run out.
bool Due(float& timer, float step) {
    timer -= step;
    return timer <= 0;
}

}  // namespace

// Until the boss hovers, Damage deflects every tangible hit on the band, provided the level has
// cores.
bool Battle::BossShielded(int row) const { return !boss.bossHover && !boss.cores.empty() && InBand(row); }

// A core is closed before the boss hovers, while a guard lives outside the guardDown window, or
// while another living twin is the open one. If twinOpen is null or dead, the twin rule closes
// nothing.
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

bool Battle::Intangible(int idx) const {
    // Phase cells are solid for 2.4 s and passable for 1.6 s of every 4 s. At time 7 the remainder
    // is 3, so shots pass.
    if (L.kind[idx] == CellKind::Phase && std::fmod(time, 4.0f) > 2.4f) return true;
    return boss.bossBlink && InBand(idx / C);
}

// Fits the boss to the player's upgrades, then takes the hull snapshot. It must run once per boss:
// a second call would multiply the already scaled health again.
void Battle::BossArrive() {
    auto lv = [this](GateType g) { return carry.power[static_cast<int>(g)]; };
    // The cores grow with the player's firepower; the shield level does not count.
    const float m = 1 + 0.3f * (lv(GateType::Multi) + lv(GateType::Rapid)) +
                    0.25f * (lv(GateType::Lightning) + lv(GateType::Laser) + lv(GateType::Missile) +
                             lv(GateType::Shrapnel) + lv(GateType::Wingman) + lv(GateType::Plasma)) +
                    0.1f * lv(GateType::Pierce);
    for (Slab* c : boss.cores) c->hp = c->maxHp = m * c->maxHp;

    // The hull grows more slowly than the cores: m = 1 gives 0.85 and m = 1.85 gives about 1.23.
    const float h = 0.4f + 0.45f * m;
    const int r0 = std::max(L.bossRow, 0), r1 = std::min(L.bossRow + L.bossH, L.rows);
    for (int r = r0; r < r1; r++) {
        for (int c = 0; c < C; c++) {
            const int i = LevelData::Index(c, r);
            if (L.kind[i] == CellKind::Shell || L.kind[i] == CellKind::Armor) L.hp[i] = hp0[i] = h * L.hp[i];
        }
    }

    // Row by row from bossRow, C cells each. Taken after the scaling, so RebuildShell restores
    // scaled health; cores, generators and other kinds stay Empty in it.
    const size_t n = static_cast<size_t>(std::max(L.bossH, 0)) * C;
    boss.shellKind.assign(n, CellKind::Empty);
    boss.shellHp.assign(n, 0.0f);
    boss.shellTint.assign(n, 0);
    for (int r = r0; r < r1; r++) {
        for (int c = 0; c < C; c++) {
            const int i = LevelData::Index(c, r);
            if (L.kind[i] != CellKind::Shell && L.kind[i] != CellKind::Armor) continue;
            const size_t si = static_cast<size_t>(r - L.bossRow) * C + c;
            boss.shellKind[si] = L.kind[i];
            boss.shellHp[si] = L.hp[i];
            boss.shellTint[si] = L.tint[i];
        }
    }
}

// Runs the boss for one step: glow, guard window, phase change, stun, then movement and attacks.
// The order matters, because a phase change sets a stun that is checked right after it and so
// holds back the attacks of the same step.
void Battle::BossUpdate(float dt) {
    // Room for the hull snapshot from the first step on, so the arrival mid-level does not allocate.
    if (!boss.bossHover && boss.shellKind.capacity() == 0 && !boss.cores.empty() && L.bossH > 0) {
        const size_t n = static_cast<size_t>(L.bossH) * C;
        boss.shellKind.reserve(n);
        boss.shellHp.reserve(n);
        boss.shellTint.reserve(n);
    }
    for (Slab* c : boss.cores) {
        if (c->heat > 0) c->heat -= 5 * dt;
    }
    // A freeze stops the guard window, phases, stun and attacks alike; only the core glow above
    // keeps fading.
    if (!boss.bossHover || bossDying || boss.cores.empty() || freeze > 0) return;
    boss.bossTime += dt;

    if (boss.guardDown > 0) {
        boss.guardDown -= dt;
        // The window has closed: dead guards return at full health and the cores are guarded
        // again.
        if (boss.guardDown <= 0) {
            for (Slab* g : boss.guards) {
                if (!g->alive) ReviveSlab(*g, 1);
            }
        }
    }

    const int phases = static_cast<int>(L.def.phases.size());
    if (phases > 0) {
        // With three phases and 60% health left, 0.4 x 3 = 1.2 gives phase 1. The cap matters at
        // zero health, where the product is 3.
        const int target = std::min(phases - 1, static_cast<int>((1 - BossHpFrac()) * phases));
        // Only upwards: a regrown core that raises the health never brings an earlier phase back,
        // and a big hit can skip one.
        if (boss.bossPhase < target) NextPhase(target);
    }

    if (boss.stun > 0) {
        boss.stun -= dt;
        return;
    }

    const float d = 1 - BossHpFrac();
    // Reaches its limit of 2.2 after 60 s of boss time.
    const float e = Has(Mod::Enrage) ? 1 + std::min(boss.bossTime / 50, 1.2f) : 1.0f;
    // At half health and 25 s with Enrage this is Threat() x 1.225 x 1.5, about 1.84 times the
    // threat.
    const float rate = Threat() * (1 + 0.45f * d) * e;
    const float step = rate * dt;

    if (Has(Mod::Patrol) && !boss.slamming && !boss.bossBlink) Patrol(dt);

    if (Has(Mod::Spikes) && Due(boss.tSpike, step)) {
        // The attack timers are set, not added to: overshoot is lost, so a long step releases each
        // attack at most once.
        boss.tSpike = 2;
        SpawnSpike();
        if (d > 0.5f) SpawnSpike();
        if (d > 0.67f && L.big && boss.volley % 3 == 0) SpawnFan();
    }
    if (Has(Mod::Side) && Due(boss.tSide, step)) {
        boss.tSide = 2.6f;
        SpawnSide();
        if (d > 0.5f || L.big) SpawnSide();
    }
    if (Has(Mod::Top) && Due(boss.tTop, step)) {
        boss.tTop = 3.2f;
        SpawnTop();
        SpawnTop();
    }
    if (Has(Mod::Drones) && Due(boss.tDrone, step)) {
        boss.tDrone = 4;
        SpawnDrones();
    }
    if (Has(Mod::Mines) && Due(boss.tMine, step)) {
        boss.tMine = 5.5f;
        SpawnMines();
    }
    if (Has(Mod::Cluster) && Due(boss.tCluster, step)) {
        boss.tCluster = 6;
        SpawnCluster();
    }
    if (Has(Mod::Wave) && Due(boss.tWave, step)) {
        boss.tWave = 3.6f;
        SpawnWave();
    }
    // A second charge orb waits (the timer stays run out) until the first one is gone.
    if (Has(Mod::Charge) && Due(boss.tCharge, step) &&
        std::none_of(pools.spikes.begin(), pools.spikes.end(),
                     [](const Spike& s) { return s.kind == ChargeOrbKind; })) {
        boss.tCharge = 9;
        // No orb came out, so the next try follows after 1 instead of 9.
        if (!SpawnCharge()) boss.tCharge = 1;
    }

    if (Has(Mod::Twin) && boss.cores.size() > 1) {
        boss.twinT += dt;
        if (boss.twinT >= Balance::TwinSwap) {
            boss.twinT = 0;
            const int n = static_cast<int>(boss.cores.size());
            const int living = static_cast<int>(
                std::count_if(boss.cores.begin(), boss.cores.end(), [](const Slab* c) { return c->alive; }));
            // With one living core there is nothing to swap, and the open one stays as it is.
            if (living >= 2) {
                const auto at = std::find(boss.cores.begin(), boss.cores.end(), boss.twinOpen);
                Slab* next = nullptr;
                if (at != boss.cores.end() && boss.twinOpen->alive) {
                    const int k = static_cast<int>(at - boss.cores.begin());
                    // Goes round from the open core to the next living one. With three cores and k
                    // = 2 it tries 0, then 1; the second living core guarantees a find.
                    for (int j = 1; j < n && !next; j++) {
                        if (boss.cores[(k + j) % n]->alive) next = boss.cores[(k + j) % n];
                    }
                } else {
                    next = *std::find_if(boss.cores.begin(), boss.cores.end(), [](const Slab* c) { return c->alive; });
                }
                boss.twinOpen = next;
                const Vec2 c = SlabCentre(*boss.twinOpen);
                Emit(FxType::Swap, c.x, c.y, 6);
            }
        }
    }

    if (Has(Mod::Regrow)) {
        for (Slab* c : boss.cores) {
            // OnBossSlabKilled starts the timer at a core's first death only, and ReviveSlab
            // zeroes it, so each core regrows once, at half health.
            if (c->alive || c->timer <= 0) continue;
            c->timer -= dt;
            if (c->timer <= 0) ReviveSlab(*c, 0.5f);
        }
    }

    if (Has(Mod::Rotor)) Rotor(dt, rate);
    if (Has(Mod::Mason)) Mason(dt, rate);
    if (Has(Mod::Pincer) && Due(boss.pincerT, step)) {
        boss.pincerT = 8;
        SpawnPincer();
    }
    if (Has(Mod::Blink)) Blink(dt);

    if (Has(Mod::Slam) && !boss.slamming && Due(boss.tSlam, step)) {
        boss.slamDealt = 0;
        // State 1 is the descent and 2 the way back, both driven by BossVertical. Clearing
        // slamDealt makes only damage from now on count towards breaking the slam.
        boss.slamState = 1;
        boss.slamming = true;
        const Vec2 B = BossCentre();
        Emit(FxType::Warn, B.x, B.y, 6, 1);
    }
}

// True while a slam controls the boss's height, false when none is running.
bool Battle::BossVertical(float dt) {
    const float y = GridY0() + L.bossRow;
    if (boss.slamState == 2) {
        scroll -= 12 * dt;
        // Back at hover height; the slam timer starts here, so the time spent slamming is not part
        // of the wait.
        if (y >= boss.hoverY) {
            boss.slamState = 0;
            boss.slamming = false;
            boss.tSlam = 13;
        }
        return true;
    }
    if (boss.slamState != 1) return false;

    float total = 0;
    for (const Slab* c : boss.cores) total += c->maxHp;
    // Enough core damage since the warning breaks the slam and stuns the boss. This is tested
    // before the freeze, so a frozen boss can still be pushed back.
    if (boss.slamDealt >= Balance::SlamPushShare * total) {
        boss.slamState = 2;
        boss.stun = 1.5f;
        const Vec2 B = BossCentre();
        Emit(FxType::Interrupt, B.x, B.y, 0);
    } else if (freeze <= 0) {
        scroll += 9 * dt;
        if (y <= 10.1f) {
            Hurt(Balance::SlamDamage, 18, 10.1f, HurtOther);
            Emit(FxType::Shock, 18, 4.6f, 6, 22);
            boss.slamState = 2;
        }
    }
    return true;
}

// Clears the field for a new phase: a short stun, no spikes, fresh attack timers, a repaired hull
// and, in big levels, a choice of two gates.
void Battle::NextPhase(int phase) {
    boss.bossPhase = phase;
    boss.stun = 1.2f;
    for (const Spike& s : pools.spikes) Emit(FxType::SpikeDeath, s.x, s.y, s.tint, 0);
    pools.spikes.clear();
    const Vec2 B = BossCentre();
    Emit(FxType::PhaseShift, B.x, B.y, 6, static_cast<float>(phase));

    boss.tSpike = 2;
    boss.tSide = 2.5f;
    boss.tTop = 3;
    boss.tDrone = 2;
    boss.tCharge = 4;
    boss.tSlam = 6;
    boss.tMine = 3;
    boss.tCluster = 3;
    boss.tWave = 2;
    boss.twinT = 0;
    boss.bossBlink = false;

    RebuildShell();

    // Gates are four rows high, so five rows stay between their top and the boss band. During a
    // slam none are dropped.
    const int gateRow = L.bossRow - 9;
    if (boss.slamming || !L.big || gateRow <= 0) return;
    std::array<GateType, GateTypeCount> cand{};
    int n = 0;
    for (int g = 0; g < GateTypeCount; g++) {
        if (static_cast<GateType>(g) == GateType::Shield || carry.power[g] <= 4) cand[n++] = static_cast<GateType>(g);
    }
    // Needed for the redraw below: with a single candidate it would never end.
    if (n < 2) return;
    // Each draw picks an index into the candidates; the right gate is redrawn until it differs.
    const GateType left = cand[rng.Next(n)];
    GateType right = cand[rng.Next(n)];
    while (right == left) right = cand[rng.Next(n)];
    // At 13 columns each, the gates cover columns 2 to 14 and 21 to 33.
    DropGate(2, gateRow, left);
    DropGate(21, gateRow, right);
}

// True only when the last core has fallen, which KillSlab takes as the end of the boss. KillSlab
// must clear s.alive first, as the none_of tests here count on it.
bool Battle::OnBossSlabKilled(Slab& s) {
    for (int i = 0; i < L.CellCount(); i++) {
        if (L.slab[i] == s.id && L.kind[i] == s.kind) {
            // The slab id stays in the cell for ReviveSlab.
            L.kind[i] = CellKind::Empty;
            remaining--;
        }
    }
    const Vec2 centre = SlabCentre(s);
    if (s.kind == CellKind::Generator) {
        Emit(FxType::GenBreak, centre.x, centre.y, 9);
        carry.score += 300;
        const bool isGuard = std::find(boss.guards.begin(), boss.guards.end(), &s) != boss.guards.end();
        // The last guard has fallen: the cores lie open until BossUpdate has run guardDown out.
        if (isGuard && std::none_of(boss.guards.begin(), boss.guards.end(), [](const Slab* g) { return g->alive; })) {
            boss.guardDown = Balance::GuardDownTime;
            const Vec2 b = BossCentre();
            Emit(FxType::Interrupt, b.x, b.y, 9);
        }
        return false;
    }
    if (std::none_of(boss.cores.begin(), boss.cores.end(), [](const Slab* c) { return c->alive; })) return true;
    Emit(FxType::Explosion, centre.x, centre.y, 6, 5);
    carry.score += 1500;
    if (!s.regrown) {
        s.regrown = true;
        s.timer = Balance::RegrowTime;
    }
    // Opens another living core at once instead of waiting for the next twin swap.
    if (&s == boss.twinOpen) {
        auto it = std::find_if(boss.cores.begin(), boss.cores.end(), [](const Slab* c) { return c->alive; });
        boss.twinOpen = it != boss.cores.end() ? *it : nullptr;
    }
    return false;
}

}  // namespace lumo
