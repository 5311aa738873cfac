#include <benchmark/benchmark.h>

#include "battle/Balance.h"
#include "battle/Battle.h"

namespace lumo {
namespace {

// A dense wall of high-hp cells right above the gun, so every bullet is busy hitting something.
LevelData DenseWall() {
    LevelData L;
    L.level = 1;
    L.Allocate(60);
    L.speed = 0;
    L.startHp = 1;
    L.bossRow = 60;
    L.slabs.emplace_back();
    L.slabs.front().alive = false;
    for (int r = 20; r < 60; r++) {
        for (int c = 0; c < 36; c++) {
            const int i = LevelData::Index(c, r);
            L.kind[i] = CellKind::Data;
            L.hp[i] = 1e9f;
        }
    }
    return L;
}

void BM_BattleUpdateFullPoolDenseWall(benchmark::State& state) {
    Battle b(DenseWall(), {});
    b.scroll = b.ViewTop + 1 - 10;  // row 0 at y 10
    b.power[static_cast<int>(GateType::Multi)] = 5;
    b.power[static_cast<int>(GateType::Rapid)] = 5;
    b.power[static_cast<int>(GateType::Pierce)] = 5;
    // Fill the pool with bullets spread over the field, flying up into the wall.
    for (int i = 0; i < Balance::MaxBullets; i++) {
        b.bullets[i] = Bullet{0.5f + (i % 70) * 0.5f, 8 + (i / 70) * 2.5f, (i % 7 - 3) * 3.0f, 62, 1, 5, -1, false, false};
    }
    b.bulletCount = Balance::MaxBullets;
    for (auto _ : state) {
        b.Update(1 / 60.0f);
        b.fx.clear();
        // Keep the pool full: refill whatever left it.
        while (b.bulletCount < Balance::MaxBullets) {
            const int i = b.bulletCount;
            b.bullets[b.bulletCount++] = Bullet{0.5f + (i % 70) * 0.5f, 8, 0, 62, 1, 5, -1, false, false};
        }
    }
    state.counters["bullets"] = static_cast<double>(b.bulletCount);
}
BENCHMARK(BM_BattleUpdateFullPoolDenseWall);

}  // namespace
}  // namespace lumo
