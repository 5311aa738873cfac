/*
 * Times level generation: levels 1 to 100 per iteration in one benchmark, a single endless wave in
 * the other.
 */
#include <benchmark/benchmark.h>

#include "levels/Endless.h"
#include "levels/LevelGen.h"

namespace {

void BM_GenerateAllCampaignLevels(benchmark::State& state) {
    for (auto _ : state) {
        for (int level = 1; level <= 100; level++) {
            lumo::LevelData ld = lumo::LevelGen::Generate(level);
            benchmark::DoNotOptimize(ld.kind.data());
        }
    }
    // Makes the reported rate levels per second.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_GenerateAllCampaignLevels)->Unit(benchmark::kMillisecond);

void BM_GenerateEndlessWave(benchmark::State& state) {
    int wave = 1;
    for (auto _ : state) {
        lumo::LevelData ld = lumo::Endless::Generate(wave, 987654);
        benchmark::DoNotOptimize(ld.kind.data());
        // Cycles through waves 1 to 50, as 50 % 50 + 1 is 1.
        wave = wave % 50 + 1;
    }
}
BENCHMARK(BM_GenerateEndlessWave)->Unit(benchmark::kMicrosecond);

}  // namespace
