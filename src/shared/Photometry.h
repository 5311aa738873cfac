#pragma once
#include <cmath>

#include "shared/Color.h"

namespace lumo {

// How bright and how red a displayed colour is, the way the photosensitivity guidelines measure
// it, and how far apart two colours look (CIELAB). Colours are sRGB channel values 0..1 as the
// frame buffer holds them; alpha is ignored.
namespace Photometry {

// A general flash changes the relative luminance by at least this (of the maximum, 1) ...
inline constexpr float FlashChange = 0.1f;
// ... where the darker of its two states is below this.
inline constexpr float DarkerBelow = 0.8f;
// A red transition changes the red value by more than this.
inline constexpr float RedChange = 20;
// A colour is saturated red when red is at least this share of its linear channels.
inline constexpr float SaturatedRedShare = 0.8f;

inline float Linear(float v) {
    v = Clamp01(v);
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

inline float Encoded(float linear) {
    linear = Clamp01(linear);
    return linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1 / 2.4f) - 0.055f;
}

inline float RelativeLuminance(Color c) {
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}

// (R - G - B) x 320 on linear channels for a saturated red, else 0.
inline float RedValue(Color c) {
    const float r = Linear(c.r), g = Linear(c.g), b = Linear(c.b);
    const float sum = r + g + b;
    if (sum <= 0 || r / sum < SaturatedRedShare) return 0;
    const float v = (r - g - b) * 320;
    return v > 0 ? v : 0;
}

struct Lab {
    float l = 0, a = 0, b = 0;
};

inline Lab ToLab(Color c) {
    const float r = Linear(c.r), g = Linear(c.g), b = Linear(c.b);
    // sRGB to XYZ, white D65, then to CIELAB.
    const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
    const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
    const float fx = f(x), fy = f(y), fz = f(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// CIE76: the straight distance in CIELAB; about 2.3 is just noticeable.
inline float DeltaE(Color p, Color q) {
    const Lab a = ToLab(p), b = ToLab(q);
    const float dl = a.l - b.l, da = a.a - b.a, db = a.b - b.b;
    return std::sqrt(dl * dl + da * da + db * db);
}

}  // namespace Photometry
}  // namespace lumo
