#pragma once
#include <cstdint>

#include "shared/MathUtil.h"

namespace lumo {

// Four 8-bit channels: vertex and effect colours.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr bool operator==(const Color32&) const = default;
};

// Four floats 0..1: sprite, material and UI colours.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr bool operator==(const Color&) const = default;

    // Floats become bytes by rounding each channel x 255.
    Color32 ToBytes() const {
        auto ch = [](float v) { return static_cast<uint8_t>(RoundToInt(Clamp01(v) * 255.0f)); };
        return {ch(r), ch(g), ch(b), ch(a)};
    }
    static Color FromBytes(Color32 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }
};

}  // namespace lumo
