#pragma once
#include <cstdint>
#include <vector>

#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Texture.h"
#include "shared/Color.h"

namespace lumo {

enum class GraphicsBackend { Null, GLES3 };

// The renderer: draws every camera of the scene into the current target. Under the null backend
// the same traversal runs and is counted, but nothing reaches a GPU.
namespace Graphics {

// Null until a GL context is made current by Application or OffscreenContext.
GraphicsBackend Backend();
void UseNullBackend();
// Called by the context owners once a GLES 3 context is current / before it goes away.
bool InitGL();
void ShutdownGL();
// The current context rasterises on the CPU (Mesa's llvmpipe or softpipe, SwiftShader): every
// pixel drawn costs processor time, so callers may choose to draw fewer of them.
bool SoftwareRasterizer();

// The frame's size in pixels: the native default target's. Pointer positions arrive in it.
int ScreenWidth();
int ScreenHeight();
// The native default target (window drawable or offscreen surface), set by the context owners.
void SetScreenSize(int w, int h, uint32_t defaultFramebuffer = 0);
int NativeWidth();
int NativeHeight();
// World scale: a camera drawing to the screen draws its world (every renderer but the
// screenPixels ones) into a target of its viewport's size times this, which its post-processing
// (or one bilinear copy) brings up to the viewport; then the screenPixels renderers draw at the
// viewport's own pixels. Clamped to [MinWorldScale, 1]; 1 draws the world natively.
void SetWorldScale(float scale);
float WorldScale();
constexpr float MinWorldScale = 0.1f;

// Renders every live camera, in ascending depth, into its target. With a GPU, a frame that would
// come out as the last drawn one is not drawn again: nothing a draw reads has changed (target
// sizes, cameras, the visible renderers' transforms, sort orders, meshes and textures by
// version, sprites, colours, materials and their properties, post-processing keys). The target
// then still holds the last frame, and LastFrameStats().drawn is false. At least one frame in
// MaxUndrawnFrames is drawn regardless.
void RenderFrame();
constexpr int MaxUndrawnFrames = 60;
// The next frame draws even if nothing changed (a window uncovered, its pixels about to be read).
void Invalidate();

// Full-screen pass: draws source (bound as _MainTex) into destination (null = the viewport of
// the camera being post-processed, or the screen outside a camera) with the material's pass
// (no material: a plain copy).
void Blit(TextureBase* source, RenderTexture* destination, Material* material = nullptr, int pass = 0);

// Drawing statistics of the last RenderFrame (both backends).
struct Stats {
    int cameras = 0;
    int drawCalls = 0;       // every draw: renderers and full-screen passes
    int worldDrawCalls = 0;  // renderers on layer 0, the world's (canvases draw on layers of their own)
    int triangles = 0;
    int blits = 0;
    // The last screen camera's world target in pixels (its viewport when drawn natively).
    int worldWidth = 0;
    int worldHeight = 0;
    // Wall milliseconds of the world, its post-processing and the screen-pixel renderers, summed
    // over the cameras; measured (each pass finished on the GPU) only while pass timing is on.
    double worldMs = 0;
    double postMs = 0;
    double screenPixelsMs = 0;
    // False when the last frame was unchanged and not drawn again; the counts above are then
    // those of the last drawn frame, the image still on the target.
    bool drawn = false;
};
Stats LastFrameStats();
// Finishes every pass before the next starts so Stats can time it (benchmarks; it stalls the GPU).
void SetPassTiming(bool on);

// The default target's pixels, row 0 at the bottom (empty under the null backend).
std::vector<Color32> ReadScreenPixels();

}  // namespace Graphics
}  // namespace lumo
