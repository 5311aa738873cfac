/*
 * Holds the list of battle moments and plays one of them offscreen into a FlashAnalysis. Capture
 * builds a seeded autopilot battle, fast-forwards it if the moment has a start condition, then
 * draws it frame by frame and hands the pixels to the analysis. The moment's act runs from the
 * battle's beforeStep hook and reads the time t that the capture loop sets, so the two work
 * through locals they share.
 */
#include "Moments.h"

#include <cmath>
#include <iostream>

#include "driver/BattleDevMode.h"
#include "battle/Battle.h"
#include "engine/core/EngineRandom.h"
#include "engine/gfx/Camera.h"
#include "engine/host/offscreen/OffscreenContext.h"
#include "levels/LevelGen.h"
#include "view/PostFx.h"
#include "view/battle/BattleView.h"

namespace lumo {

namespace {

constexpr float Frame = 1.0f / FlashAnalysis::FramesPerSecond;

// True once at the frame where t passes `at`.
bool At(float t, float at) { return t >= at && t - Frame < at; }

// Events the battle raises that a moment forces, handled exactly as the view handles the battle's own.
void Raise(BattleView& v, FxType type, float x, float y, int tint = 0, float a = 0) { v.Handle(Fx{type, x, y, a, tint}); }

// Looks through levels 1 to 100 for the first with a Blink phase, so the moment follows the
// generator instead of a fixed level number; 1 if there is none.
int FirstLevelWithBlink() {
    for (int level = 1; level <= 100; level++) {
        for (const Mod m : LevelGen::Generate(level).def.phases)
            if (Has(m, Mod::Blink)) return level;
    }
    return 1;
}

}  // namespace

// Built on the first call and kept for the life of the process, so references to its entries stay
// valid. An empty third field starts the capture at once.
const std::vector<Moment>& Moments() {
    static const std::vector<Moment> all = [] {
        std::vector<Moment> m;
        m.push_back({"emp", 3, {}, [](Battle& b, BattleView&, float t) {
                         if (At(t, 0.5f)) b.UseEmp();
                     }});
        m.push_back({"overdrive", 3, {}, [](Battle& b, BattleView&, float t) {
                         if (At(t, 0.5f)) {
                             // Filled by hand, so that the attempt does not hang on what the
                             // autopilot has gathered in half a second.
                             b.carry.charge = Balance::OverdriveNeed;
                             b.TryOverdrive();
                         }
                     }});
        m.push_back({"orbital", 3, {}, [](Battle& b, BattleView&, float t) {
                         if (At(t, 0.5f)) b.UseOrbital();
                     }});
        m.push_back({"freeze", 3, {}, [](Battle& b, BattleView&, float t) {
                         if (At(t, 0.5f)) b.UseFreeze();
                     }});
        m.push_back({"boss-death", 5, {}, [](Battle&, BattleView& v, float t) {
                         if (At(t, 0.5f)) Raise(v, FxType::BossDeath, 18, 52);
                     }});
        // However fast the hits come: one every 0.2 s, then one every frame.
        m.push_back({"hurt-run", 3, {}, [](Battle&, BattleView& v, float t) {
                         // Rounded, because t / Frame may land just below a whole number and
                         // truncation would then give the frame before. Every 12th frame is 0.2 s;
                         // the first hit comes at frame 24, the first multiple of 12 after 0.3 s.
                         const int frame = static_cast<int>(std::lround(t / Frame));
                         if (t >= 0.3f && t < 1.8f && frame % 12 == 0) Raise(v, FxType::Hurt, 18, 6, 0, 1);
                         if (t >= 1.8f && t < 2.6f) Raise(v, FxType::Hurt, 18, 6, 0, 1);
                     }});
        // No act here: the capture waits for the boss's own state and then lets the battle play
        // on.
        m.push_back({"boss-blink", FirstLevelWithBlink(),
                     [](const Battle& b) { return b.boss.blinkT >= 3.0f && !b.boss.bossBlink; }, {}});
        m.push_back({"revive", 3, {}, [](Battle& b, BattleView& v, float t) {
                         // The death goes to the view alone; the battle itself gets just the
                         // Revive call.
                         if (At(t, 0.3f)) Raise(v, FxType::Death, 18, 4.6f, 6);
                         if (At(t, 1.4f)) b.Revive();
                     }});
        m.push_back({"wave-clear", 101, {}, [](Battle&, BattleView& v, float t) {
                         if (At(t, 0.5f)) Raise(v, FxType::Win, 18, 39);
                     }});
        return m;
    }();
    return all;
}

std::optional<FlashAnalysis::Result> Capture(const Moment& m, const CaptureOptions& o) {
    auto ctx = OffscreenContext::Create(o.width, o.height);
    if (!ctx) {
        std::cerr << "flash-check: no offscreen GLES 3 context here (EGL surfaceless Mesa)\n";
        return std::nullopt;
    }
    // Fixed seeds, here and in dev, let runs with the setting off and on start from the same
    // random state.
    EngineRandom::Seed(1);
    DevBattleOptions dev;
    dev.level = m.level;
    dev.seed = 7;
    dev.autopilot = true;
    dev.interactive = false;
    dev.loadout = {10, 10, 10, 10};
    float t = 0;
    bool capturing = !m.from;
    BattleDevMode* mode = nullptr;
    // The hook holds references to this call's locals, so no step may run after Capture returns.
    // mode is still null here and is set when BuildDevBattle returns. While capturing is false,
    // act stays silent.
    dev.beforeStep = [&](Battle& b) {
        if (capturing && m.act) m.act(b, *mode->view, t);
    };
    mode = BuildDevBattle(std::move(dev));
    ViewSettings settings;
    settings.reduceFlashing = o.reduceFlashing;
    mode->view->settings = settings;
    // The post effects keep settings of their own and may not exist, hence the check.
    if (PostFx::I) PostFx::I->settings = settings;

    if (!capturing) {
        mode->cam->SetEnabled(false);
        // Gives up after 600 * 60 = 36000 frames. The camera is off meanwhile, so the wait is not
        // drawn.
        for (int i = 0; i < 600 * FlashAnalysis::FramesPerSecond && !m.from(*mode->battle); i++) ctx->RunFrames(1);
        if (!m.from(*mode->battle)) std::cerr << "flash-check: " << m.name << " never came; capturing from here\n";
        mode->cam->SetEnabled(true);
        capturing = true;
    }
    FlashAnalysis analysis(o.width, o.height, o.sampleStep);
    const int frames = static_cast<int>(std::lround(m.seconds * FlashAnalysis::FramesPerSecond));
    for (int i = 0; i < frames; i++) {
        // Set before the frame runs, because act reads it during that frame. Taken from i rather
        // than summed, so rounding errors do not build up.
        t = static_cast<float>(i) * Frame;
        ctx->RunFrames(1, Frame);
        analysis.Add(ctx->ReadPixels());
        // framesEvery must not be 0 when a folder is given. Frame 12 of "emp" with the setting on
        // becomes emp-on-12.png.
        if (!o.framesDir.empty() && i % o.framesEvery == 0)
            ctx->WritePng(o.framesDir + "/" + m.name + (o.reduceFlashing ? "-on-" : "-off-") + std::to_string(i) + ".png");
    }
    return analysis.Finish();
}

}  // namespace lumo
