#pragma once
#include "battle/Balance.h"
#include "engine/core/Rect.h"

namespace lumo::ScreenFit {

// Displays above this many pixels render at a reduced size that keeps their shape.
inline constexpr float MaxPixels = 1300000;
// The budget when the processor draws every pixel itself (a software rasteriser in a window).
inline constexpr float SoftwareMaxPixels = 100000;
// The widest shape the game shows (width / height); wider displays get black side bars.
inline constexpr float MaxAspect = 18.0f / 31.0f;
inline constexpr float RefWidth = 1080;       // canvas width in canvas units
inline constexpr float ViewWidth = Balance::Cols;  // world units across the view, one per grid column

// The lowest share of each side the world is drawn at, however slow the device.
inline constexpr float MinWorldScale = 0.35f;

struct Resolution {
    int width = 0;
    int height = 0;
    bool reduced = false;
};

// The render size for a w x h display: unchanged up to maxPixels, else scaled by
// s = sqrt(maxPixels / (w x h)) with each side rounded half to even (1440 x 3200 gives 765 x 1700).
Resolution Cap(int w, int h, float maxPixels = MaxPixels);
// The same cap as a share of each side: min(1, sqrt(maxPixels / (w x h))).
float CapScale(int w, int h, float maxPixels = MaxPixels);

struct Aspect {
    float aspect = 0;         // the effective width / height, never above MaxAspect
    bool sideBars = false;    // the display is wider: the view is centred between black bars
    Rect viewport{0, 0, 1, 1};
    float orthographicSize = 0;  // half the view's height in world units: the view is 36 units wide
    float canvasHeight = 0;      // canvas units, the canvas being 1080 wide
};

// How a width x height target shows the 36-unit-wide field. A non-positive size is treated as the
// widest allowed shape, so a minimised window never divides by zero.
Aspect Fit(float width, float height);

}  // namespace lumo::ScreenFit
