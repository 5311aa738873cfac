/*
 * Computes textures on the CPU as Color32 arrays, stored row by row with v growing with the row
 * index. Pixels is the shared sampling loop: it evaluates a function of u and v for each pixel,
 * and the shapes and icons plug into it with white whose alpha carries the picture. The skyline
 * bypasses that loop and paints into its own buffer, because later layers must overwrite earlier
 * ones.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "shared/Random.h"
#include "view/TexGen.h"

namespace lumo::TexGen {

namespace {

float Sq(float v) { return v * v; }
float CentreDistance(float u, float v) { return (V(u, v) - V(0.5f, 0.5f)).Magnitude(); }
Color WhiteAlpha(float a) { return {1, 1, 1, a}; }

// Shapes and FindShape hand out views into this static table, so what they return stays valid for
// the whole run.
constexpr std::array<ShapeInfo, 6> ShapeTable{{
    {"dot", 64, 64, DotPixel},
    {"streak", 32, 64, StreakPixel},
    {"ring", 128, 128, RingPixel},
    {"beam", 4, 64, BeamPixel},
    {"square", 16, 16, SquarePixel},
    {"white", 4, 4, WhitePixel},
}};

}  // namespace

std::vector<Color32> Pixels(int w, int h, const PixelFn& f) {
    std::vector<Color32> out;
    if (w <= 0 || h <= 0) return out;
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; y++) {
        // Sampling at pixel centres keeps the picture symmetric: a width of 4 gives 0.125, 0.375,
        // 0.625 and 0.875.
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
        for (int x = 0; x < w; x++) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
            out[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = f(u, v).ToBytes();
        }
    }
    return out;
}

Color DotPixel(float u, float v) { return WhiteAlpha(Sq(Clamp01(1.0f - 2.0f * CentreDistance(u, v)))); }

Color StreakPixel(float u, float v) {
    const float a = 2.0f * std::abs(u - 0.5f);
    const float b = 2.0f * std::abs(v - 0.5f);
    // The factor 1.6 lifts the middle above 1, so the final clamp leaves a solid centre instead of
    // a single peak.
    const float core = Clamp01(1.0f - 2.6f * a) * Clamp01(1.0f - 1.08f * b) * 1.6f;
    const float halo = Sq(Clamp01(1.0f - std::sqrt(a * a + b * b))) * 0.45f;
    return WhiteAlpha(Clamp01(core + halo));
}

Color RingPixel(float u, float v) {
    const float r = 2.0f * CentreDistance(u, v);
    const float rim = Sq(Clamp01(1.0f - std::abs(r - 0.86f) / 0.1f));
    // The band fills only the inside and peaks at 0.12 where r is 0.6; just inside the rim it
    // still adds about 0.058.
    const float band = (r < 0.86f ? 1.0f : 0.0f) * Clamp01(1.0f - 2.0f * std::abs(r - 0.6f)) * 0.12f;
    // Deliberately unclamped: where rim and band overlap the stored byte saturates.
    return WhiteAlpha(rim + band);
}

Color BeamPixel(float, float v) {
    const float b = 2.0f * std::abs(v - 0.5f);
    return WhiteAlpha(Clamp01(Clamp01(1.0f - 3.2f * b) * 1.5f + Sq(Clamp01(1.0f - b)) * 0.5f));
}

Color SquarePixel(float u, float v) {
    // Distance to the nearest edge. At 16 pixels the centres 0.031 and 0.094 lie below 0.14, so
    // the bright border is two pixels wide.
    const float e = std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v));
    return WhiteAlpha(e < 0.14f ? 1.0f : 0.45f);
}

Color WhitePixel(float, float) { return WhiteAlpha(1.0f); }

std::span<const ShapeInfo> Shapes() { return ShapeTable; }

const ShapeInfo* FindShape(std::string_view key) {
    for (const ShapeInfo& s : ShapeTable) {
        if (s.key == key) return &s;
    }
    return nullptr;
}

Color IconPixel(std::string_view name, float u, float v) {
    // Alpha falls from 1 at distance -1/128 to 0 at +1/128, a soft edge two pixels wide in a 128
    // pixel icon.
    return WhiteAlpha(Clamp01(0.5f - 64.0f * IconSdf(name, V(u, v))));
}

std::vector<Color32> IconPixels(std::string_view name) {
    const std::string n(name);
    return Pixels(128, 128, [&n](float u, float v) { return IconPixel(n, u, v); });
}

std::vector<Color32> SkylinePixels() {
    constexpr int W = SkylineW, H = SkylineH;
    std::vector<Color32> px(static_cast<size_t>(W) * H);
    auto at = [&px](int x, int y) -> Color32& { return px[static_cast<size_t>(y) * W + static_cast<size_t>(x)]; };
    Random rng(7);

    for (int y = 0; y < H; y++) {
        // The gradient ends at y = 130, where y / 312 * 2.4 reaches 1; higher rows share one
        // colour.
        const float t = Clamp01(std::pow(Clamp01(static_cast<float>(y) / 312.0f * 2.4f), 0.6f));
        const Color32 sky = Color{0.32f - 0.305f * t, 0.05f - 0.03f * t, 0.30f - 0.24f * t, 1}.ToBytes();
        for (int x = 0; x < W; x++) at(x, y) = sky;
    }

    const std::array<Color, 3> windows{Color{0.35f, 0.07f, 0.35f, 0.7f}, Color{0.035f, 0.315f, 0.385f, 0.7f},
                                       Color{0.49f, 0.35f, 0.07f, 0.7f}};
    for (int i = 0; i < 3; i++) {
        const float f = 0.05f + 0.012f * static_cast<float>(i);
        const Color32 body = Color{0.6f * f, 0.7f * f, 1.5f * f, 1}.ToBytes();
        const Color32 window = windows[static_cast<size_t>(i)].ToBytes();
        int x = 0;
        while (x < W) {
            const int w = rng.Next(5, 14);
            // The height limit drops from 78 to 62 to 46, so earlier layers can show above later
            // ones. Only x is clipped below, so SkylineH must be at least 78.
            const int h = rng.Next(22, 78 - 16 * i);
            for (int j = 0; j < h; j++) {
                for (int k = 0; k < w && x + k < W; k++) {
                    // The generator is drawn only for window candidates, which fixes the city for the seed.
                    const bool lit = j % 4 == 2 && k % 3 == 1 && rng.Next(0, 3) == 0;
                    at(x + k, j) = lit ? window : body;
                }
            }
            const int g = rng.Next(0, 3);
            x += w + g;
        }
    }
    return px;
}

}  // namespace lumo::TexGen
