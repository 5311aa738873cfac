#pragma once
#include <cmath>
#include <cstdint>

#include "shared/Color.h"

namespace lumo::DrawMath {

// The battle view's small helpers: byte colours as the effect tables write them, and easing a
// value towards a target by at most a step.

constexpr Color32 Rgb(int r, int g, int b, int a = 255) {
    return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), static_cast<uint8_t>(a)};
}

inline Color32 WithAlpha(Color32 c, int a) {
    c.a = static_cast<uint8_t>(a);
    return c;
}

// A health fraction in [0, 1]; a cell without hit points to lose reads as spent.
inline float Fraction(float hp, float maxHp) { return maxHp > 0 ? Clamp01(hp / maxHp) : 0.0f; }

inline float MoveTowards(float v, float target, float maxDelta) {
    if (std::abs(target - v) <= maxDelta) return target;
    return v + (target > v ? maxDelta : -maxDelta);
}

}  // namespace lumo::DrawMath
