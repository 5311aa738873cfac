#include <benchmark/benchmark.h>

#include <string>

#include "AllocationCounter.h"
#include "MaxLoad.h"
#include "battle/Balance.h"
#include "battle/Battle.h"
#include "battle/BattleDriver.h"
#include "levels/LevelGen.h"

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
        for (int c = 0; c < Balance::Cols; c++) {
            const int i = LevelData::Index(c, r);
            L.kind[i] = CellKind::Data;
            L.hp[i] = 1e9f;
        }
    }
    return L;
}

constexpr float Frame = 1 / 60.0f;
const Loadout Maxed{25, 25, 25, 25, nullptr};

void ReportAllocations(benchmark::State& state, long long before) {
    state.counters["allocs/step"] = benchmark::Counter(static_cast<double>(AllocationCount() - before),
                                                       benchmark::Counter::kAvgIterations);
}

// One Update (and dropping its events) with the bullet pool refilled after every step, against
// the dense wall: the cost of 900 bullets all hitting cells, with no boss, shards or weapons.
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

void RunMaxLoad(benchmark::State& state, bool doubleShards, bool topUp) {
    MaxLoad m(doubleShards, topUp);
    const long long before = AllocationCount();
    long long bullets = 0;
    for (auto _ : state) {
        m.Frame();
        bullets += m.b.pools.bulletCount;
    }
    ReportAllocations(state, before);
    state.counters["spikes"] = static_cast<double>(m.b.pools.spikes.size());
    state.counters["bullets"] = benchmark::Counter(static_cast<double>(bullets), benchmark::Counter::kAvgIterations);
}

// Every power at 5, overdrive running, a big boss, 14 shards and a full bullet pool: the workload
// the step's speed is compared on from build to build; keep it as it is.
void BM_BattleUpdateMaxLoad(benchmark::State& state) { RunMaxLoad(state, false, true); }
BENCHMARK(BM_BattleUpdateMaxLoad);

// The same fight with 28 shards (the endless mutator that doubles them) and the gun firing into a
// pool it fills itself: what MaxLoad misses.
void BM_BattleUpdateMaxLoadDoubleShardsGunFiring(benchmark::State& state) { RunMaxLoad(state, true, false); }
BENCHMARK(BM_BattleUpdateMaxLoadDoubleShardsGunFiring);

// One whole campaign level, auto-aimed frame by frame at 60 Hz from the first step until it is won,
// with every upgrade at 25 (a loadout that wins these levels); level generation is not timed.
void BM_AutopilotedLevelWon(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    long long steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Battle b(LevelGen::Generate(level), Maxed);
        BattleDriver driver(b, BattleDriver::AimMode::Auto);
        state.ResumeTiming();
        for (int i = 0; i < 60 * 1800 && b.state == BattleState::Playing; i++) {
            driver.Frame(Frame);
            steps++;
        }
        if (b.state != BattleState::Won) {
            state.SkipWithError(("level " + std::to_string(level) + " was not won").c_str());
            break;
        }
    }
    state.counters["steps"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AutopilotedLevelWon)->Arg(1)->Arg(25)->Arg(45)->Unit(benchmark::kMillisecond);

// Real play does not allocate: the whole campaign, auto-aimed at loadout 25 as lumo-sim campaign
// plays it (up to 30 simulated minutes a level), counting the heap allocations made after each
// level's first step. The first step may warm up; the goal for the counter is 0.
void BM_CampaignAllocationsAfterFirstStep(benchmark::State& state) {
    long long allocations = 0, steps = 0;
    int levelsAllocating = 0;
    for (auto _ : state) {
        for (int level = 1; level <= Balance::Levels; level++) {
            Battle b(LevelGen::Generate(level), Maxed);
            BattleDriver driver(b, BattleDriver::AimMode::Auto);
            driver.Frame(Frame);
            const long long before = AllocationCount();
            for (int i = 1; i < 60 * 1800 && b.state == BattleState::Playing; i++) driver.Frame(Frame);
            steps += static_cast<long long>(b.time * 60);
            const long long made = AllocationCount() - before;
            allocations += made;
            levelsAllocating += made > 0;
        }
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["levels_allocating"] =
        benchmark::Counter(static_cast<double>(levelsAllocating), benchmark::Counter::kAvgIterations);
    state.counters["steps"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CampaignAllocationsAfterFirstStep)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace lumo
