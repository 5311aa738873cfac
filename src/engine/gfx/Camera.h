#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/gfx/RenderTexture.h"
#include "shared/Color.h"
#include "shared/Vec2.h"

namespace lumo {

enum class CameraClear { SolidColor, Nothing };

// An orthographic camera looking down -z from its node's position. Cameras render in ascending
// depth. orthographicSize is half the visible height in world units.
class Camera : public Component {
public:
    using ListedKind = Camera;
    float orthographicSize = 5;
    Rect rect{0, 0, 1, 1};              // viewport, normalised to the target
    Color backgroundColor{0, 0, 0, 1};
    CameraClear clearFlags = CameraClear::SolidColor;
    float depth = 0;
    // Bit n = nodes on layer n; 0 draws nothing but still clears. Layer 31 is left out: the UI's
    // screen overlays draw there with cameras of their own.
    uint32_t cullingMask = 0x7FFFFFFFu;
    float nearClip = 0.1f;
    float farClip = 50;
    RenderTexture* targetTexture = nullptr;  // null: the screen
    // Frames are always 8-bit and single-sampled here; kept so set-up code reads as intended.
    bool allowHdr = false;
    bool allowMsaa = false;

    // Post-processing: when set, the camera renders into a temporary target of its viewport's
    // pixel size and calls this with it as source; the hook must draw the final image into
    // destination (null = the camera's own viewport on its target) with Graphics::Blit.
    std::function<void(RenderTexture* source, RenderTexture* destination)> postProcess;
    // What the hook's result depends on besides its source (its own settings), folded into a
    // number. Graphics skips a frame only when this and everything else it draws are unchanged;
    // a hook without a key makes every frame draw.
    std::function<uint64_t()> postProcessKey;

    // The camera marked main, else the first live camera, else null.
    static Camera* Main();
    void MakeMain();

    // Pixel size of the viewport on the current target.
    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;
    // Screen pixels (origin bottom-left of the target) to world, and back.
    Vec2 ScreenToWorld(Vec2 screen) const;
    Vec2 WorldToScreen(Vec2 world) const;

    void OnDestroy() override;
};

}  // namespace lumo
