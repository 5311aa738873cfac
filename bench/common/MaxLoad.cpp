/*
 * Plays a battle until its boss hovers, then holds it at peak load. The constructor does this once
 * and runs 240 warm-up frames; after that, Frame calls Load before the driver steps, so whatever
 * the last step used up is restored first.
 */
#include "MaxLoad.h"

#include "battle/Balance.h"
#include "battle/BattleRules.h"
#include "levels/LevelGen.h"

namespace lumo {

namespace {

LevelData MaxLoadLevel(bool doubleShards) {
    LevelData L = LevelGen::Generate(50);
    if (doubleShards) L.mut = L.mut | Mutator::DoubleShards;
    return L;
}

}  // namespace

void FillPool(Battle& b) {
    while (b.pools.bulletCount < Balance::MaxBullets) {
        const int i = b.pools.bulletCount;
        // Slot 75, for example, lands at x 3, y 10.5.
        b.pools.bullets[b.pools.bulletCount++] =
            Bullet{0.5f + (i % 70) * 0.5f, 8 + (i / 70) * 2.5f, (i % 7 - 3) * 3.0f, 62, 1, 5, -1, false, false};
    }
}

MaxLoad::MaxLoad(bool doubleShards, bool topUp)
    : b(MaxLoadLevel(doubleShards), Loadout{25, 25, 25, 25, nullptr}), driver(b, BattleDriver::AimMode::Auto), topUp(topUp) {
    b.carry.power.fill(Balance::MaxPower);
    // The step cap ends the wait even if no boss hovers.
    for (int i = 0; i < 200000 && !b.boss.bossHover; i++) {
        driver.Step(0.05f);
        b.carry.shield = b.carry.maxShield;
    }
    for (Slab* c : b.boss.cores) c->hp = c->maxHp = 1e30f;
    for (int i = 0; i < 240; i++) Frame();
}

void MaxLoad::Load() {
    b.carry.shield = b.carry.maxShield = 1e9f;
    b.overdrive = 100;
    while (static_cast<int>(b.pools.spikes.size()) < BattleRules::ShardCap(b)) {
        const float x = 4 + 2.0f * static_cast<float>(b.pools.spikes.size() % 14);
        const float y = 60 - 3.0f * static_cast<float>(b.pools.spikes.size() / 14);
        // Stopping on a refusal keeps the loop from spinning below the cap.
        if (!BattleRules::AddShard(b, 0, x, y, {0, -3}, 1e9f, 1, 1, 0, 6, 0)) break;
    }
    if (topUp) FillPool(b);
}

void MaxLoad::Frame() {
    Load();
    driver.Frame(1 / 60.0f);
}

}  // namespace lumo
