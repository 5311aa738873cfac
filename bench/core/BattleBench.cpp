#include <benchmark/benchmark.h>

#include <cmath>

#include "AllocationCounter.h"
#include "battle/AutoPilot.h"
#include "battle/Balance.h"
#include "battle/Battle.h"
#include "levels/LevelGen.h"
#include "shared/MathUtil.h"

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

void FillPool(Battle& b) {
    while (b.pools.bulletCount < Balance::MaxBullets) {
        const int i = b.pools.bulletCount;
        b.pools.bullets[b.pools.bulletCount++] =
            Bullet{0.5f + (i % 70) * 0.5f, 8 + (i / 70) * 2.5f, (i % 7 - 3) * 3.0f, 62, 1, 5, -1, false, false};
    }
}

void AimLikeTheView(Battle& b, float dt) {
    const float a = AutoPilot::AngleTo(b, AutoPilot::Pick(b, b.time));
    b.aim = b.aim + (a - b.aim) * Clamp01(1 - static_cast<float>(std::exp(static_cast<double>(-9.0f * dt))));
}

void ReportAllocations(benchmark::State& state, long long before) {
    state.counters["allocs/step"] = benchmark::Counter(static_cast<double>(AllocationCount() - before),
                                                       benchmark::Counter::kAvgIterations);
}

void BM_BattleUpdateFullPoolDenseWall(benchmark::State& state) {
    Battle b(DenseWall(), {});
    b.scroll = b.ViewTop + 1 - 10;  // row 0 at y 10
    b.carry.power[static_cast<int>(GateType::Multi)] = 5;
    b.carry.power[static_cast<int>(GateType::Rapid)] = 5;
    b.carry.power[static_cast<int>(GateType::Pierce)] = 5;
    FillPool(b);
    for (int i = 0; i < 120; i++) {
        b.Update(1 / 60.0f);
        b.fx.clear();
        FillPool(b);
    }
    const long long before = AllocationCount();
    for (auto _ : state) {
        b.Update(1 / 60.0f);
        b.fx.clear();
        FillPool(b);
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_BattleUpdateFullPoolDenseWall);

// Maximum load: every power at 5, overdrive running, a big boss fight with the shard cap full and
// the bullet pool full. The boss and the turret are made unkillable so the fight goes on.
void BM_BattleUpdateMaxLoad(benchmark::State& state) {
    Battle b(LevelGen::Generate(50), {25, 25, 25, 25, nullptr});
    b.carry.power.fill(Balance::MaxPower);
    for (int i = 0; i < 200000 && !b.boss.bossHover; i++) {
        b.Update(0.05f);
        b.fx.clear();
        b.carry.shield = b.carry.maxShield;
    }
    for (Slab* c : b.boss.cores) c->hp = c->maxHp = 1e30f;
    auto keepLoaded = [&] {
        b.carry.shield = b.carry.maxShield = 1e9f;
        b.overdrive = 100;
        while (static_cast<int>(b.pools.spikes.size()) < b.ShardCap()) {
            if (!b.AddShard(0, 4 + 2.0f * static_cast<float>(b.pools.spikes.size()), 60, {0, -3}, 1e9f, 1, 1, 0, 6, 0)) break;
        }
        FillPool(b);
    };
    for (int i = 0; i < 240; i++) {
        keepLoaded();
        AimLikeTheView(b, 1 / 60.0f);
        b.Update(1 / 60.0f);
        b.fx.clear();
    }
    const long long before = AllocationCount();
    for (auto _ : state) {
        keepLoaded();
        AimLikeTheView(b, 1 / 60.0f);
        b.Update(1 / 60.0f);
        b.fx.clear();
    }
    ReportAllocations(state, before);
    state.counters["spikes"] = static_cast<double>(b.pools.spikes.size());
}
BENCHMARK(BM_BattleUpdateMaxLoad);

// One whole campaign level played by the auto-aim, step by step, until it ends.
void BM_AutopilotedLevel(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    long long steps = 0;
    for (auto _ : state) {
        Battle b(LevelGen::Generate(level), {});
        for (int i = 0; i < 60 * 600 && b.state == BattleState::Playing; i++) {
            AimLikeTheView(b, 1 / 60.0f);
            b.Update(1 / 60.0f);
            b.fx.clear();
            steps++;
        }
    }
    state.counters["steps"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AutopilotedLevel)->Arg(1)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumo
