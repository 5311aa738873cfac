#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <string>

#include "AllocationCounter.h"
#include "battle/Battle.h"
#include "battle/BattleDriver.h"
#include "battle/Replay.h"
#include "battle/ReplayPlayer.h"
#include "battle/ReplayWriter.h"
#include "levels/LevelGen.h"
#include "shared/Random.h"

namespace lumo {
namespace {

constexpr float Minute = 60;

// A display's frame clock: 60 Hz with up to 0.4 ms of jitter, and a dropped frame now and then.
struct FrameClock {
    Random rng{5};
    int frame = 0;
    float Next() {
        return ++frame % 241 == 0 ? 2 / 60.0f : 1 / 60.0f + static_cast<float>(rng.Next(800)) * 5e-7f;
    }
};

// A finger that drags two frames in three and rests the third, sweeping across the field.
Vec2 Finger(int i) { return {18 + 15 * std::sin(i * 0.011f), 30 + 10 * std::cos(i * 0.007f)}; }

struct Recording {
    std::string file;
    float seconds = 0;
};

// Three minutes of a long level (30), played through the driver as the game does:
// by a finger (Target) or by the auto-aim (which turns the gun every frame).
Recording RecordThreeMinutes(BattleDriver::AimMode mode) {
    Loadout lo{10, 10, 10, 10, nullptr};
    ReplayHeader h;
    h.level = 30;
    h.loadout = lo;
    h.aimMode = mode;
    Battle b(LevelGen::Generate(h.level), lo);
    ReplayWriter w(h);
    BattleDriver d(b, mode);
    d.recorder = &w;
    FrameClock clock;
    for (int i = 0; b.time < 3 * Minute && b.state == BattleState::Playing; i++) {
        if (i % 3 != 2) d.aimTarget = Finger(i);
        d.Frame(clock.Next());
    }
    return {w.Finish(b), b.time};
}

// The recording's size per minute of play, and the speed of playing it back headless: the
// "x realtime" counter is seconds of play replayed per second of wall time.
void BM_ReplayThreeMinuteLevel(benchmark::State& state) {
    const Recording rec = RecordThreeMinutes(static_cast<BattleDriver::AimMode>(state.range(0)));
    const Replay r = *Replay::Read(rec.file).replay;
    bool matched = true;
    for (auto _ : state) {
        ReplayPlayer p(r);
        while (p.Next()) {
        }
        matched = matched && p.Matched();
        benchmark::DoNotOptimize(p.B().carry.score);
    }
    if (!matched) state.SkipWithError("the replay did not match its recording");
    state.counters["x realtime"] =
        benchmark::Counter(static_cast<double>(rec.seconds), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes/min"] = static_cast<double>(rec.file.size()) * Minute / rec.seconds;
    state.counters["play s"] = rec.seconds;
}
BENCHMARK(BM_ReplayThreeMinuteLevel)
    ->ArgName("mode")
    ->Arg(static_cast<int>(BattleDriver::AimMode::Target))
    ->Arg(static_cast<int>(BattleDriver::AimMode::Auto))
    ->Unit(benchmark::kMillisecond);

// What recording adds to a frame, apart from the battle step itself: the step's record (a jittery
// dt, a finger that moves two frames in three) and the state hash once a second of battle time,
// here on a battle thirty seconds in. The journal's buffer is reserved for every iteration.
void BM_RecordFrame(benchmark::State& state) {
    Battle b(LevelGen::Generate(25), Loadout{2, 2, 2, 2, nullptr});
    BattleDriver warm(b, BattleDriver::AimMode::Auto);
    while (b.time < 30) warm.Frame(1 / 60.0f);
    std::array<float, 1024> dts{}, angles{};
    FrameClock clock;
    for (size_t i = 0; i < dts.size(); i++) {
        dts[i] = clock.Next();
        angles[i] = i % 3 == 2 && i > 0 ? angles[i - 1] : 0.9f * std::sin(static_cast<float>(i) * 0.05f);
    }
    ReplayWriter w(ReplayHeader{}, static_cast<size_t>(state.max_iterations) * 12 + 4096);
    const long long before = AllocationCount();
    size_t i = 0;
    for (auto _ : state) {
        const float dt = dts[i & 1023];
        w.Step(dt, angles[i & 1023]);
        b.time += dt;  // the clock the hashes follow; the battle itself stands still
        w.AfterStep(b);
        i++;
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(AllocationCount() - before), benchmark::Counter::kAvgIterations);
    state.counters["bytes/frame"] =
        benchmark::Counter(static_cast<double>(w.JournalBytes()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RecordFrame)->Iterations(200000);

// The hash recording pays once a second, beside the golden-pinned StateHash over the same state.
template <uint64_t (Battle::*Hash)() const>
void BM_Hash(benchmark::State& state) {
    Battle b(LevelGen::Generate(25), Loadout{2, 2, 2, 2, nullptr});
    BattleDriver warm(b, BattleDriver::AimMode::Auto);
    while (b.time < 30) warm.Frame(1 / 60.0f);
    for (auto _ : state) benchmark::DoNotOptimize((b.*Hash)());
}
BENCHMARK(BM_Hash<&Battle::CheckHash>)->Name("BM_CheckHash")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Hash<&Battle::StateHash>)->Name("BM_StateHash")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumo
