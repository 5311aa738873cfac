#include <benchmark/benchmark.h>

#include <memory>

#include "AllocationCounter.h"
#include "FullParticles.h"
#include "MaxLoad.h"
#include "driver/BattleDevMode.h"
#include "engine/core/Asset.h"
#include "engine/core/EngineRandom.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/host/offscreen/OffscreenContext.h"
#include "view/PostFx.h"
#include "view/Sfx.h"
#include "view/TexGen.h"
#include "view/battle/BattleView.h"

namespace lumo {

namespace {

constexpr float Frame = 1 / 60.0f;

// The max-load fight as the view sees it at its busiest: lasers burning and both particle pools
// kept full, on top of the full bullet pool, the shard cap, lightning, missiles, wingmen and orbs.
void LoadView(MaxLoad& m, BattleView& view) {
    m.Load();
    m.b.cd.laserTime = 1;
    BattleViewLoad::FillPools(view);
}

void ResetServices() {
    Scene::DestroyAll();
    Sfx::Stop();
    TexGen::ResetForTests();
    PostFx::Stop();
    Asset::DestroyAllForTests();
    Time::ResetForTests();
}

// One battle-view frame on the CPU at maximum load: the frame step through the view's driver
// (aim, the battle's Update), Handle for every event, Draw into the six batches with their Apply,
// and the grid texture's rows rewritten. No GPU (the null back end), so nothing is drawn. Reloading
// the pools between frames is not timed. Goal: a median of at most 1.5 ms, and no allocation
// after the warm-up (allocs_per_frame).
void BM_BattleViewFrame(benchmark::State& state) {
    MaxLoad m(false, true);
    Node* root = Node::Create("[App]");
    Node* camNode = Node::Create("Main Camera", root);
    auto* cam = camNode->AddComponent<Camera>();
    cam->orthographicSize = 39;
    camNode->AddComponent<PostFx>();
    Sfx::Init(root);
    BattleView* view = BattleView::Create(root, cam);
    view->AutoAim = true;
    view->Begin(m.b);
    // Warm-up: every kind of event once (a sound's first play makes its gap entry), then frames
    // until the batches and meshes have grown to the fight's largest.
    for (int t = 0; t < FxTypeCount; t++) view->Handle({static_cast<FxType>(t), 18, 40, 1, 2});
    for (int i = 0; i < 1800; i++) {
        LoadView(m, *view);
        Time::Advance(Frame);
        view->Frame();
    }
    // Counted around the frame alone: the benchmark library allocates when its loop starts.
    long long allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LoadView(m, *view);
        Time::Advance(Frame);
        state.ResumeTiming();
        const long long before = AllocationCount();
        view->Frame();
        allocs += AllocationCount() - before;
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
    state.counters["quads"] = view->Quads();
    state.counters["particles"] = view->Inspect().debris.Count() + view->Inspect().sparks.Count();
    view->End();
    ResetServices();
}
BENCHMARK(BM_BattleViewFrame)->Unit(benchmark::kMicrosecond);

// A full battle frame headless on Mesa llvmpipe, in wall time until the renderer has finished: the
// level 50 boss at maximum load through the stage camera, the view, the grid shader, the batches and
// the bloom chain. Counters: the frame's draw calls, those of the world layer, and the quads.
void BM_BattleFrameOffscreen(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    auto ctx = OffscreenContext::Create(w, h);
    if (!ctx) {
        state.SkipWithError("no offscreen GLES 3 context");
        return;
    }
    EngineRandom::Seed(1);
    DevBattleOptions o;
    o.level = 50;
    o.autopilot = true;
    o.interactive = false;
    BattleDevMode* dev = BuildDevBattle(o);
    auto m = std::make_unique<MaxLoad>(false, true);
    m->b.ViewTop = dev->view->ViewHeight;
    dev->view->Begin(m->b);
    auto frame = [&] {
        LoadView(*m, *dev->view);
        ctx->RunFrames(1);
        ctx->Finish();
    };
    for (int i = 0; i < 60; i++) frame();
    for (auto _ : state) frame();
    const Graphics::Stats s = Graphics::LastFrameStats();
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["worldDrawCalls"] = s.worldDrawCalls;
    state.counters["quads"] = dev->view->Quads();
    dev->view->End();
    ctx.reset();
    m.reset();
    ResetServices();
}
BENCHMARK(BM_BattleFrameOffscreen)
    ->ArgNames({"w", "h"})
    ->Args({540, 1170})
    ->Args({1080, 2340})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumo
