// The boss fight: protection rules, arrival, per-step update, phases, slam and falls.
#include <algorithm>
#include <cmath>

#include "battle/Balance.h"
#include "battle/Battle.h"

namespace lumo {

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

void Battle::BossArrive() {}

void Battle::BossUpdate(float) {}

bool Battle::BossVertical(float) { return false; }

void Battle::NextPhase(int phase) { bossPhase = phase; }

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
