#pragma once
#include <cmath>
#include <cstdint>

namespace lumo {

// "Rounded, halves to even": the one rounding helper of the game (never std::round).
inline float RoundHalfEven(float v) { return std::nearbyint(v); }
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

// floor() as an int; the most negative int for a non-finite or out-of-range input.
inline int FloorToInt(float v) {
    if (!std::isfinite(v)) return INT32_MIN;
    const float f = std::floor(v);
    if (f < -2147483648.0f || f >= 2147483648.0f) return INT32_MIN;
    return static_cast<int>(f);
}

}  // namespace lumo

namespace lumo {

// Trigonometry through double precision, rounded once to float: the same result on every
// compiler and target, unlike the float overloads whose accuracy varies by library.
inline float Sin(float v) { return static_cast<float>(std::sin(static_cast<double>(v))); }
inline float Cos(float v) { return static_cast<float>(std::cos(static_cast<double>(v))); }
inline float Atan2(float y, float x) {
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float Pow(float b, float e) {
    return static_cast<float>(std::pow(static_cast<double>(b), static_cast<double>(e)));
}

}  // namespace lumo
