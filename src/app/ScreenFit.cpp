/*
 * Works out the pixel size a display is rendered at, and how a target's shape maps to viewport,
 * camera size and canvas height, with no state kept between calls.
 */
#include "app/ScreenFit.h"

#include <cmath>


namespace lumo::ScreenFit {

namespace {
int RoundSide(float scaled) { return static_cast<int>(std::nearbyint(static_cast<double>(scaled))); }
}  // namespace

Resolution Cap(int w, int h, float maxPixels) {
    const float pixels = static_cast<float>(w) * static_cast<float>(h);
    if (!(pixels > maxPixels)) return {w, h, false};
    // Both sides are multiplied by s, so the pixel count falls by s squared; hence the square
    // root.
    const float s = std::sqrt(maxPixels / pixels);
    return {RoundSide(s * static_cast<float>(w)), RoundSide(s * static_cast<float>(h)), true};
}

float CapScale(int w, int h, float maxPixels) {
    const float pixels = static_cast<float>(w) * static_cast<float>(h);
    return pixels > maxPixels ? std::sqrt(maxPixels / pixels) : 1.0f;
}

Aspect Fit(float width, float height) {
    Aspect out;
    float a = (width > 0 && height > 0) ? width / height : MaxAspect;
    if (a > MaxAspect) {
        // For a square target share is 18/31, about 0.58, so each bar takes about 0.21 of the
        // width.
        const float share = MaxAspect / a;
        out.sideBars = true;
        out.viewport = {(1 - share) / 2, 0, share, 1};
        a = MaxAspect;
    }
    out.aspect = a;
    out.orthographicSize = ViewWidth / 2 / a;
    out.canvasHeight = RefWidth / a;
    return out;
}

}  // namespace lumo::ScreenFit
