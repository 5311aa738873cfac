#pragma once
#include <array>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Vec3.h"
#include "shared/Color.h"

namespace lumo {

class Material;
class RenderTexture;

// The screen feel on the main camera: bloom, colour flash, chromatic kicks, trauma shake,
// hit-stop and slow motion. It asks the game clock for their time scale once a frame and, while
// the clock is paused, holds them where they are.
class PostFx : public Component {
public:
    static PostFx* I;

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
