/*
 * Times the per-frame work of quad batches and particle pools, and the start-up cost of the sounds
 * and the generated textures. Where a frame is measured, the objects are built once before the
 * loop and torn down after it. Where start-up is measured, each iteration builds everything anew
 * and tears it down with the clock paused. Scene objects go before the assets in both cases.
 */
#include <benchmark/benchmark.h>

#include "engine/core/Asset.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "progress/SaveManager.h"
#include "shared/Random.h"
#include "view/Particles.h"
#include "view/QuadBatch.h"
#include "view/Sfx.h"
#include "view/TexGen.h"

namespace lumo {
namespace {

// One iteration refills the same batch with 10000 shapes, every fourth a line: 2500 lines and 7500
// quads. They lie 36 to a row with rows 0.25 apart, so i = 9999 lands at x = 27, y = 277 * 0.25 =
// 69.25.
void BM_QuadBatchFillAndApply10k(benchmark::State& state) {
    Node* view = Node::Create("View");
    QuadBatch batch("Batch", view, nullptr, 0);
    const Color32 c{255, 200, 100, 255};
    for (auto _ : state) {
        batch.Clear();
        for (int i = 0; i < 10000; i++) {
            const float x = static_cast<float>(i % 36), y = static_cast<float>(i / 36) * 0.25f;
            if (i % 4 == 0) {
                batch.Line({x, y}, {x + 0.7f, y + 0.3f}, 0.1f, c);
            } else {
                batch.Quad({x, y}, {0.3f, 0.1f}, {-0.1f, 0.3f}, c);
            }
        }
        batch.Apply();
        benchmark::DoNotOptimize(batch.quads);
    }
    // Counts shapes, not iterations, so the reported rate is lines and quads per second.
    state.SetItemsProcessed(state.iterations() * 10000);
    Scene::DestroyAll();
    Asset::DestroyAllForTests();
}
BENCHMARK(BM_QuadBatchFillAndApply10k);

// Both of the battle view's pools kept full: every particle that dies is replaced at once.
void BM_ParticlesUpdate2x2600(benchmark::State& state) {
    Node* view = Node::Create("View");
    QuadBatch debrisBatch("Debris", view, nullptr, 0), sparkBatch("Sparks", view, nullptr, 1);
    Particles debris(2600), sparks(2600);
    Random rng(3);
    // Emits until the pool is full and does nothing when it already is. The first iteration
    // therefore fills all 2600 places, and later ones replace only what died in the last Update.
    auto topUp = [&rng](Particles& p, float spin) {
        while (p.Count() < p.Capacity()) {
            const float vx = static_cast<float>(rng.NextDouble()) * 20 - 10;
            const float vy = static_cast<float>(rng.NextDouble()) * 20;
            p.Emit({18, 40}, {vx, vy}, 0.3f + static_cast<float>(rng.NextDouble()), 0.4f, {255, 180, 90, 255}, 30,
                   1.5f, spin);
        }
    };
    for (auto _ : state) {
        topUp(debris, 4);
        topUp(sparks, 0);
        debrisBatch.Clear();
        sparkBatch.Clear();
        debris.Update(1.0f / 60.0f, debrisBatch, true);
        sparks.Update(1.0f / 60.0f, sparkBatch, false);
        debrisBatch.Apply();
        sparkBatch.Apply();
        benchmark::DoNotOptimize(sparkBatch.quads);
    }
    // Two pools of 2600 particles are updated in each iteration, which makes 5200 items.
    state.SetItemsProcessed(state.iterations() * 5200);
    Scene::DestroyAll();
    Asset::DestroyAllForTests();
}
BENCHMARK(BM_ParticlesUpdate2x2600);

void BM_SfxInit(benchmark::State& state) {
    SaveManager::ReplaceAll(SaveData{}, "bench", false);
    for (auto _ : state) {
        Sfx::Stop();
        Node* host = Node::Create("Audio");
        Sfx::Init(host);
        // The synthesis runs on a worker (so the time is wall time): the start-up is over when its
        // clips are installed.
        Sfx::WaitUntilReady();
        if (!Sfx::Clip("music")) state.SkipWithError("the synthesis installed no music");
        // The teardown is kept out of the measured time, yet must happen in every iteration so
        // that the next Init starts from nothing again.
        state.PauseTiming();
        Sfx::Stop();
        Scene::DestroyAll();
        Asset::DestroyAllForTests();
        state.ResumeTiming();
    }
    SaveManager::Stop();
}
BENCHMARK(BM_SfxInit)->Unit(benchmark::kMillisecond)->UseRealTime();

// The start-up cost of every shape and icon texture (generated and handed to the engine).
void BM_ShapesAndIconsGeneration(benchmark::State& state) {
    // Fetched once before the loop, so that listing the names is not part of the measured time.
    const auto icons = TexGen::IconNames();
    for (auto _ : state) {
        // The reset at the end of an iteration does not cover the first one, so it is done here
        // too.
        TexGen::ResetForTests();
        benchmark::DoNotOptimize(TexGen::Dot());
        benchmark::DoNotOptimize(TexGen::Streak());
        benchmark::DoNotOptimize(TexGen::Ring());
        benchmark::DoNotOptimize(TexGen::Beam());
        benchmark::DoNotOptimize(TexGen::Square());
        benchmark::DoNotOptimize(TexGen::White());
        for (const std::string& n : icons) benchmark::DoNotOptimize(TexGen::Icon(n));
        state.PauseTiming();
        TexGen::ResetForTests();
        Asset::DestroyAllForTests();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShapesAndIconsGeneration)->Unit(benchmark::kMillisecond);

void BM_Skyline(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(TexGen::SkylinePixels());
}
BENCHMARK(BM_Skyline)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumo
