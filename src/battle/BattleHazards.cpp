// Shards and their relatives, cells that act on their own, and wall cells reaching the turret.
#include <algorithm>
#include <cmath>

#include "battle/Balance.h"
#include "battle/Battle.h"

namespace lumo {

Spike* Battle::AddShard(int, float, float, Vec2, float, float, float, float, int, float) { return nullptr; }
Vec2 Battle::Toward(float, float, float) const { return {}; }
int Battle::ShardCap() const { return lumo::Has(L.mut, Mutator::DoubleShards) ? 2 * Balance::MaxShards : Balance::MaxShards; }
void Battle::SpawnSpike() {}
void Battle::SpawnMines() {}
void Battle::SpawnCluster() {}
void Battle::SpawnWave() {}
void Battle::SpawnFan() {}
void Battle::SpawnSide() {}
void Battle::SpawnTop() {}
void Battle::SpawnDrones() {}
void Battle::SpawnPincer() {}
void Battle::SpawnMeteor() {}
void Battle::StepSpikes(float) {}
void Battle::CellTick(float) {}

void Battle::HitSpike(int i, float dmg) {
    spikes[i].hp -= dmg;
    if (spikes[i].hp <= 0) KillSpike(i);
}

void Battle::KillSpike(int i) {
    const Spike s = spikes[i];
    Emit(FxType::SpikeDeath, s.x, s.y, s.tint, s.r);
    spikes.erase(spikes.begin() + i);
    score += 50;
    coins += perks->shardCoins;
    if (s.kind == 5) {
        pending.push_back(Pending{0.05f, s.x, s.y - GridY0(), Balance::MineRadius, Balance::MineDamage * L.startHp, -1, false});
    } else if (s.kind == 4) {
        stun = Balance::StunTime;
        score += 500;
        Emit(FxType::Interrupt, s.x, s.y, 2);
    }
}

void Battle::PlayerCollision(float dt) {
    const int r0 = std::max(0, RowAt(1.6f));
    const int r1 = std::min(L.rows - 1, RowAt(7.6f));
    float sum = 0;
    for (int r = r0; r <= r1; r++) {
        for (int c = 16; c <= 19; c++) {
            const int i = LevelData::Index(c, r);
            const CellKind k = L.kind[i];
            if (k == CellKind::Empty || Intangible(i)) continue;
            if (k == CellKind::Core || k == CellKind::Generator) {
                sum += 3 * dt;
                continue;
            }
            L.kind[i] = CellKind::Empty;
            remaining--;
            if (k != CellKind::Gate) {
                const Vec2 at = CellCentre(c, r);
                Emit(FxType::Debris, at.x, at.y, L.tint[i], 0);
                sum += Balance::CellHitDamage * perks->contactMul;
            }
        }
    }
    if (sum > 0) Hurt(sum, 18, 7.6f, HurtWall);
}

}  // namespace lumo
