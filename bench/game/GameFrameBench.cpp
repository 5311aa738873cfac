// The whole game frame on the CPU at the heaviest battle load: battle view, HUD refresh, UI
// layout and batching, toasts and tweens, under the null graphics backend so GPU rasterisation
// (software on this machine) is not counted. Reports allocations per frame, draw calls per frame
// (world and HUD) and the peak RSS.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "app/App.h"
#include "platform/SdkBootstrap.h"
#include "platform/TarvoSdkBridge.h"
#include "platform/desktop/DesktopHost.h"
#include "AllocationCounter.h"
#include "FullParticles.h"
#include "MaxLoad.h"
#include "progress/SaveManager.h"
#include "app/screens/GameScreen.h"
#include "battle/Battle.h"
#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/gfx/Graphics.h"
#include "engine/host/offscreen/OffscreenContext.h"
#include "levels/GateType.h"
#include "shared/Storage.h"
#include "view/Sfx.h"

namespace lumo {
namespace {

// Level 10's big boss fought by a turret with every upgrade at 25 and every weapon at high power,
// the bullet pool and both particle pools topped up before every frame (as the maximum-load battle
// and view benchmarks do).
GameScreen* HeaviestBattle() {
    SaveManager::Stop();
    SaveManager::Data().upgrades = {25, 25, 25, 25};
    SaveManager::Save("bench");
    SaveManager::Stop();
    DesktopSdk::DesktopHost::Register(TarvoSDK::TarvoSdkBridge::BridgeClassName);
    App::Options options;
    options.autoAim = true;
    options.joinHostThreads = [] { DesktopSdk::DesktopHost::JoinRetired(); };
    App::Launch(std::move(options));
    App::I->StartLevel(10);
    auto* game = dynamic_cast<GameScreen*>(App::I->Current);
    for (int i = 0; i < 4; ++i)
        for (GateType g : {GateType::Multi, GateType::Rapid, GateType::Lightning, GateType::Laser, GateType::Missile,
                           GateType::Shrapnel, GateType::Wingman, GateType::Plasma})
            game->B()->Grant(g);
    // 50 simulated seconds in long frames: the boss has arrived (about 40 s in) and fights.
    // The boss cannot fall and the turret cannot be worn down, so the fight goes on.
    for (int f = 0; f < 1000 && game->B()->state == BattleState::Playing; ++f) {
        for (Slab* c : game->B()->boss.cores) c->hp = c->maxHp = 1e30f;
        game->B()->carry.shield = game->B()->carry.maxShield;
        Input::BeginFrame();
        Application::Frame(0.05f);
    }
    return game;
}

// One untimed frame at the benchmark's load.
void Warm(GameScreen& game) {
    game.B()->carry.shield = game.B()->carry.maxShield;
    FillPool(*game.B());
    BattleViewLoad::FillPools(*App::I->Stage);
    Input::BeginFrame();
    Application::Frame(1.0f / 60.0f);
}

void BM_GameFrameHeaviestBattle(benchmark::State& state) {
    const std::string dir = (std::filesystem::temp_directory_path() / "lumo-bench-game").string();
    std::filesystem::remove_all(dir);
    Storage::SetDataFolder(dir);
    auto ctx = OffscreenContext::Create(1080, 2340);
    if (!ctx) {
        state.SkipWithError("no offscreen GLES 3 context");
        return;
    }
    Graphics::UseNullBackend();
    GameScreen* game = HeaviestBattle();
    // On a busy machine the start-up (the synthesis, the services' start and first cloud sync) may
    // outlast the warm-up; its answers arriving are not battle frames.
    Sfx::WaitUntilReady();
    // Frames of no time, so the battle the benchmark times does not depend on how long that took.
    for (int f = 0; f < 100000 && TarvoSDK::SdkBootstrap::IsStarting(); ++f) {
        Input::BeginFrame();
        Application::Frame(0);
    }
    for (int f = 0; f < 120; ++f) Warm(*game);
    long long frames = 0, allocs = 0, draws = 0;
    for (auto _ : state) {
        // Refilling the pools is the load, not the frame: it is not timed.
        state.PauseTiming();
        game->B()->carry.shield = game->B()->carry.maxShield;
        FillPool(*game->B());
        BattleViewLoad::FillPools(*App::I->Stage);
        state.ResumeTiming();
        const long long before = AllocationCount();
        Input::BeginFrame();
        Application::Frame(1.0f / 60.0f);
        allocs += AllocationCount() - before;
        draws += Graphics::LastFrameStats().drawCalls;
        ++frames;
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["draw_calls"] = static_cast<double>(draws) / static_cast<double>(frames);
    state.counters["peak_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
    state.counters["still_playing"] = game->B()->state == BattleState::Playing ? 1 : 0;
    state.counters["boss_here"] = game->B()->boss.bossHover ? 1 : 0;
    state.counters["bullets"] = game->B()->pools.bulletCount;
    state.counters["particles"] = App::I->Stage->Inspect().debris.Count() + App::I->Stage->Inspect().sparks.Count();
    App::Shutdown();
    ctx.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GameFrameHeaviestBattle)->Unit(benchmark::kMillisecond)->Iterations(600);

// The same frame drawn for real on the offscreen GL (Mesa's llvmpipe here) at a phone's size, the
// world at the fixed scale headless runs use (or a scale in hundredths), every pass finished
// before the next so each one's wall time is its own: the world, its post-processing (bloom,
// composite and the scaling up), the UI at the screen's pixels.
void BM_GameFrameDrawn(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const std::string dir = (std::filesystem::temp_directory_path() / "lumo-bench-drawn").string();
    std::filesystem::remove_all(dir);
    Storage::SetDataFolder(dir);
    auto ctx = OffscreenContext::Create(w, h);
    if (!ctx) {
        state.SkipWithError("no offscreen GLES 3 context");
        return;
    }
    GameScreen* game = HeaviestBattle();
    Sfx::WaitUntilReady();
    for (int f = 0; f < 30; ++f) Warm(*game);
    // 0: the fixed scale a headless run draws at (the display's pixel cap).
    if (state.range(2) > 0) Graphics::SetWorldScale(static_cast<float>(state.range(2)) / 100.0f);
    Graphics::SetPassTiming(true);
    long long frames = 0;
    double world = 0, post = 0, ui = 0;
    for (auto _ : state) {
        game->B()->carry.shield = game->B()->carry.maxShield;
        FillPool(*game->B());
        BattleViewLoad::FillPools(*App::I->Stage);
        Input::BeginFrame();
        Application::Frame(1.0f / 60.0f);
        const Graphics::Stats st = Graphics::LastFrameStats();
        world += st.worldMs, post += st.postMs, ui += st.screenPixelsMs;
        ++frames;
    }
    Graphics::SetPassTiming(false);
    const double n = static_cast<double>(frames);
    state.counters["world_ms"] = world / n;
    state.counters["post_ms"] = post / n;
    state.counters["ui_ms"] = ui / n;
    state.counters["world_scale"] = Graphics::WorldScale();
    state.counters["world_px"] = Graphics::LastFrameStats().worldWidth * Graphics::LastFrameStats().worldHeight;
    App::Shutdown();
    ctx.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GameFrameDrawn)->Args({540, 960, 0})->Args({1080, 1920, 0})->Args({1080, 1920, 44})->Unit(benchmark::kMillisecond)->Iterations(60)->UseRealTime();

}  // namespace
}  // namespace lumo
