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

bool Battle::BossShielded(int row) const { return !bossHover && !cores.empty() && InBand(row); }

bool Battle::CoreGuarded(const Slab& s) const {
    if (!bossHover) return true;
    if (Has(Mod::Guard) && guardDown <= 0) {
        for (const Slab* g : guards) {
            if (g->alive) return true;
        }
    }
    if (Has(Mod::Twin) && twinOpen && twinOpen->alive && &s != twinOpen) return true;
    return false;
}

bool Battle::Intangible(int idx) const {
    if (L.kind[idx] == CellKind::Phase && std::fmod(time, 4.0f) > 2.4f) return true;
    return bossBlink && InBand(idx / C);
}

void Battle::BossArrive() {
    auto lv = [this](GateType g) { return power[static_cast<int>(g)]; };
    // The cores grow with the player's firepower; the shield level does not count.
    const float m = 1 + 0.3f * (lv(GateType::Multi) + lv(GateType::Rapid)) +
                    0.25f * (lv(GateType::Lightning) + lv(GateType::Laser) + lv(GateType::Missile) +
                             lv(GateType::Shrapnel) + lv(GateType::Wingman) + lv(GateType::Plasma)) +
                    0.1f * lv(GateType::Pierce);
    for (Slab* c : cores) c->hp = c->maxHp = m * c->maxHp;

    const float h = 0.4f + 0.45f * m;
    const int r0 = std::max(L.bossRow, 0), r1 = std::min(L.bossRow + L.bossH, L.rows);
    for (int r = r0; r < r1; r++) {
        for (int c = 0; c < C; c++) {
            const int i = LevelData::Index(c, r);
            if (L.kind[i] == CellKind::Shell || L.kind[i] == CellKind::Armor) L.hp[i] = hp0[i] = h * L.hp[i];
        }
    }

    const size_t n = static_cast<size_t>(std::max(L.bossH, 0)) * C;
    shellKind.assign(n, CellKind::Empty);
    shellHp.assign(n, 0.0f);
    shellTint.assign(n, 0);
    for (int r = r0; r < r1; r++) {
        for (int c = 0; c < C; c++) {
            const int i = LevelData::Index(c, r);
            if (L.kind[i] != CellKind::Shell && L.kind[i] != CellKind::Armor) continue;
            const size_t si = static_cast<size_t>(r - L.bossRow) * C + c;
            shellKind[si] = L.kind[i];
            shellHp[si] = L.hp[i];
            shellTint[si] = L.tint[i];
        }
    }
}

void Battle::BossUpdate(float dt) {
    // Room for the hull snapshot from the first step on, so the arrival mid-level does not allocate.
    if (!bossHover && shellKind.capacity() == 0 && !cores.empty() && L.bossH > 0) {
        const size_t n = static_cast<size_t>(L.bossH) * C;
        shellKind.reserve(n);
        shellHp.reserve(n);
        shellTint.reserve(n);
    }
    for (Slab* c : cores) {
        if (c->heat > 0) c->heat -= 5 * dt;
    }
    if (!bossHover || bossDying || cores.empty() || freeze > 0) return;
    bossTime += dt;

    if (guardDown > 0) {
        guardDown -= dt;
        if (guardDown <= 0) {
            for (Slab* g : guards) {
                if (!g->alive) ReviveSlab(*g, 1);
            }
        }
    }

    const int phases = static_cast<int>(L.def.phases.size());
    if (phases > 0) {
        const int target = std::min(phases - 1, static_cast<int>((1 - BossHpFrac()) * phases));
        if (bossPhase < target) NextPhase(target);
    }

    if (stun > 0) {
        stun -= dt;
        return;
    }

    const float d = 1 - BossHpFrac();
    const float e = Has(Mod::Enrage) ? 1 + std::min(bossTime / 50, 1.2f) : 1.0f;
    const float rate = Threat() * (1 + 0.45f * d) * e;
    const float step = rate * dt;

    if (Has(Mod::Patrol) && !slamming && !bossBlink) Patrol(dt);

    if (Has(Mod::Spikes) && Due(tSpike, step)) {
        tSpike = 2;
        SpawnSpike();
        if (d > 0.5f) SpawnSpike();
        if (d > 0.67f && L.big && volley % 3 == 0) SpawnFan();
    }
    if (Has(Mod::Side) && Due(tSide, step)) {
        tSide = 2.6f;
        SpawnSide();
        if (d > 0.5f || L.big) SpawnSide();
    }
    if (Has(Mod::Top) && Due(tTop, step)) {
        tTop = 3.2f;
        SpawnTop();
        SpawnTop();
    }
    if (Has(Mod::Drones) && Due(tDrone, step)) {
        tDrone = 4;
        SpawnDrones();
    }
    if (Has(Mod::Mines) && Due(tMine, step)) {
        tMine = 5.5f;
        SpawnMines();
    }
    if (Has(Mod::Cluster) && Due(tCluster, step)) {
        tCluster = 6;
        SpawnCluster();
    }
    if (Has(Mod::Wave) && Due(tWave, step)) {
        tWave = 3.6f;
        SpawnWave();
    }
    // A second charge orb waits (the timer stays run out) until the first one is gone.
    if (Has(Mod::Charge) && Due(tCharge, step) &&
        std::none_of(spikes.begin(), spikes.end(), [](const Spike& s) { return s.kind == ChargeOrbKind; })) {
        tCharge = 9;
        if (!SpawnCharge()) tCharge = 1;
    }

    if (Has(Mod::Twin) && cores.size() > 1) {
        twinT += dt;
        if (twinT >= Balance::TwinSwap) {
            twinT = 0;
            const int n = static_cast<int>(cores.size());
            const int living = static_cast<int>(std::count_if(cores.begin(), cores.end(), [](const Slab* c) { return c->alive; }));
            if (living >= 2) {
                const auto at = std::find(cores.begin(), cores.end(), twinOpen);
                Slab* next = nullptr;
                if (at != cores.end() && twinOpen->alive) {
                    const int k = static_cast<int>(at - cores.begin());
                    for (int j = 1; j < n && !next; j++) {
                        if (cores[(k + j) % n]->alive) next = cores[(k + j) % n];
                    }
                } else {
                    next = *std::find_if(cores.begin(), cores.end(), [](const Slab* c) { return c->alive; });
                }
                twinOpen = next;
                const Vec2 c = SlabCentre(*twinOpen);
                Emit(FxType::Swap, c.x, c.y, 6);
            }
        }
    }

    if (Has(Mod::Regrow)) {
        for (Slab* c : cores) {
            if (c->alive || c->timer <= 0) continue;
            c->timer -= dt;
            if (c->timer <= 0) ReviveSlab(*c, 0.5f);
        }
    }

    if (Has(Mod::Rotor)) Rotor(dt, rate);
    if (Has(Mod::Mason)) Mason(dt, rate);
    if (Has(Mod::Pincer) && Due(pincerT, step)) {
        pincerT = 8;
        SpawnPincer();
    }
    if (Has(Mod::Blink)) Blink(dt);

    if (Has(Mod::Slam) && !slamming && Due(tSlam, step)) {
        slamDealt = 0;
        slamState = 1;
        slamming = true;
        const Vec2 B = BossCentre();
        Emit(FxType::Warn, B.x, B.y, 6, 1);
    }
}

bool Battle::BossVertical(float dt) {
    const float y = GridY0() + L.bossRow;
    if (slamState == 2) {
        scroll -= 12 * dt;
        if (y >= hoverY) {
            slamState = 0;
            slamming = false;
            tSlam = 13;
        }
        return true;
    }
    if (slamState != 1) return false;

    float total = 0;
    for (const Slab* c : cores) total += c->maxHp;
    if (slamDealt >= Balance::SlamPushShare * total) {
        slamState = 2;
        stun = 1.5f;
        const Vec2 B = BossCentre();
        Emit(FxType::Interrupt, B.x, B.y, 0);
    } else if (freeze <= 0) {
        scroll += 9 * dt;
        if (y <= 10.1f) {
            Hurt(Balance::SlamDamage, 18, 10.1f, HurtOther);
            Emit(FxType::Shock, 18, 4.6f, 6, 22);
            slamState = 2;
        }
    }
    return true;
}

void Battle::NextPhase(int phase) {
    bossPhase = phase;
    stun = 1.2f;
    for (const Spike& s : spikes) Emit(FxType::SpikeDeath, s.x, s.y, s.tint, 0);
    spikes.clear();
    const Vec2 B = BossCentre();
    Emit(FxType::PhaseShift, B.x, B.y, 6, static_cast<float>(phase));

    tSpike = 2;
    tSide = 2.5f;
    tTop = 3;
    tDrone = 2;
    tCharge = 4;
    tSlam = 6;
    tMine = 3;
    tCluster = 3;
    tWave = 2;
    twinT = 0;
    bossBlink = false;

    RebuildShell();

    const int gateRow = L.bossRow - 9;
    if (slamming || !L.big || gateRow <= 0) return;
    std::array<GateType, GateTypeCount> cand{};
    int n = 0;
    for (int g = 0; g < GateTypeCount; g++) {
        if (static_cast<GateType>(g) == GateType::Shield || power[g] <= 4) cand[n++] = static_cast<GateType>(g);
    }
    if (n < 2) return;
    // Each draw picks an index into the candidates; the right gate is redrawn until it differs.
    const GateType left = cand[rng.Next(n)];
    GateType right = cand[rng.Next(n)];
    while (right == left) right = cand[rng.Next(n)];
    DropGate(2, gateRow, left);
    DropGate(21, gateRow, right);
}

bool Battle::OnBossSlabKilled(Slab& s) {
    for (int i = 0; i < L.CellCount(); i++) {
        if (L.slab[i] == s.id && L.kind[i] == s.kind) {
            L.kind[i] = CellKind::Empty;
            remaining--;
        }
    }
    const Vec2 centre = SlabCentre(s);
    if (s.kind == CellKind::Generator) {
        Emit(FxType::GenBreak, centre.x, centre.y, 9);
        score += 300;
        const bool isGuard = std::find(guards.begin(), guards.end(), &s) != guards.end();
        if (isGuard && std::none_of(guards.begin(), guards.end(), [](const Slab* g) { return g->alive; })) {
            guardDown = Balance::GuardDownTime;
            const Vec2 b = BossCentre();
            Emit(FxType::Interrupt, b.x, b.y, 9);
        }
        return false;
    }
    if (std::none_of(cores.begin(), cores.end(), [](const Slab* c) { return c->alive; })) return true;
    Emit(FxType::Explosion, centre.x, centre.y, 6, 5);
    score += 1500;
    if (!s.regrown) {
        s.regrown = true;
        s.timer = Balance::RegrowTime;
    }
    if (&s == twinOpen) {
        auto it = std::find_if(cores.begin(), cores.end(), [](const Slab* c) { return c->alive; });
        twinOpen = it != cores.end() ? *it : nullptr;
    }
    return false;
}

}  // namespace lumo
