#include "engine/core/Noise.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace lumo::Noise {
namespace {

// A fixed permutation built once from a small LCG, so the field is the same on every run.
const std::array<uint8_t, 512>& Perm() {
    static const std::array<uint8_t, 512> table = [] {
        std::array<uint8_t, 256> p{};
        for (int i = 0; i < 256; ++i) p[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        uint32_t s = 0x2545F491u;
        for (int i = 255; i > 0; --i) {
            s = s * 1664525u + 1013904223u;
            const int j = static_cast<int>((s >> 8) % static_cast<uint32_t>(i + 1));
            std::swap(p[static_cast<size_t>(i)], p[static_cast<size_t>(j)]);
        }
        std::array<uint8_t, 512> t{};
        for (size_t i = 0; i < 512; ++i) t[i] = p[i & 255];
        return t;
    }();
    return table;
}

float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// Eight unit-ish gradients; the dot product stays within [-1, 1] per corner.
float Grad(uint8_t h, float x, float y) {
    switch (h & 7) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}

float Mix(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

float Perlin(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    // The lattice repeats every 256 cells and fmod is exact, so this changes no value; it keeps
    // huge coordinates from overflowing the integer conversion below.
    x = std::fmod(x, 256.0f);
    y = std::fmod(y, 256.0f);
    const auto& p = Perm();
    const float fx = std::floor(x), fy = std::floor(y);
    const int xi = static_cast<int>(static_cast<int64_t>(fx) & 255);
    const int yi = static_cast<int>(static_cast<int64_t>(fy) & 255);
    const float xf = x - fx, yf = y - fy;
    const float u = Fade(xf), v = Fade(yf);
    const uint8_t aa = p[static_cast<size_t>(p[static_cast<size_t>(xi)] + yi)];
    const uint8_t ab = p[static_cast<size_t>(p[static_cast<size_t>(xi)] + yi + 1)];
    const uint8_t ba = p[static_cast<size_t>(p[static_cast<size_t>(xi + 1)] + yi)];
    const uint8_t bb = p[static_cast<size_t>(p[static_cast<size_t>(xi + 1)] + yi + 1)];
    const float n = Mix(Mix(Grad(aa, xf, yf), Grad(ba, xf - 1, yf), u),
                        Mix(Grad(ab, xf, yf - 1), Grad(bb, xf - 1, yf - 1), u), v);
    // The 2D gradient field stays within about [-1, 1]; map to [0, 1] and clamp the rare overshoot.
    const float r = (n + 1) * 0.5f;
    return r < 0 ? 0 : (r > 1 ? 1 : r);
}

}  // namespace lumo::Noise
