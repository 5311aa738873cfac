#pragma once
#include <array>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Vec3.h"
#include "shared/Color.h"
#include "view/ViewSettings.h"

namespace lumo {

class Material;
class RenderTexture;

// The screen feel on the main camera: bloom, colour flash, chromatic kicks, trauma shake,
// hit-stop and slow motion. It asks the game clock for their time scale once a frame and, while
// the clock is paused, holds them where they are.
//
// Photosensitivity: at most FlashOnsetsPerSecond colour flashes start in any second of real time
// (a later one is dropped), so no run of events can strobe the screen; with reduceFlashing the
// flash and the overdrive look are capped so that no full-screen change reaches a general or red
// flash at all.
class PostFx : public Component {
public:
    static PostFx* I;

    static constexpr int FlashOnsetsPerSecond = 3;
    // A flash that raises the strength by at least this starts a new flash.
    static constexpr float OnsetRise = 0.1f;
    // With reduceFlashing: the largest luminance and red changes a full-screen flash may make,
    // under the thresholds of a flash with room for the bloom and vignette.
    static constexpr float ReducedChange = 0.07f;
    static constexpr float ReducedRedChange = 14;
    static constexpr float ReducedOverdrive = 0.3f;

    ViewSettings settings;

    float overdrive = 0;
    Material* mat = nullptr;
    Color flash{0, 0, 0, 0};
    float chroma = 0;
    float trauma = 0;
    float stop = 0;
    float slowTimer = 0;
    float slowScale = 1;
    Vec3 home;
    std::array<RenderTexture*, 6> chain{};
    // Real seconds of Step so far, and when the last flashes started (oldest first).
    float clock = 0;
    std::array<float, FlashOnsetsPerSecond> onsets{-10, -10, -10};

    // The largest flash strength of colour c whose overlay changes no pixel by more than the
    // reduced limits, whatever lies under it.
    static float FlashCap(Color c);
    // What a shake or kick of the given level keeps of its amount: off 0, low 0.5, full 1.
    static float ShakeScale(ShakeLevel level);

    void SetHome(Vec3 p);
    void Flash(Color c, float a);
    void Kick(float amount);
    void Shake(float amount);
    void HitStop(float realSeconds);
    void SlowMo(float scale, float realSeconds);
    void ResetTime();

    // One frame of the effects on unscaled time: fades, camera shake and the time scale asked of the
    // game clock. unscaledTime drives the shake noise. Returns the scale it asked for.
    float Step(float unscaledDt, float unscaledTime);
    // The bloom chain and the composite; the camera's post-processing hook.
    void Render(RenderTexture* source, RenderTexture* destination);
    // What Render's result depends on besides its source; the camera's postProcessKey.
    uint64_t RenderKey() const;
    // Levels of the bloom chain for a source of this size (at most 6).
    static int ChainLevels(int w, int h);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Forgets the instance.
    static void Stop();
};

}  // namespace lumo
