/*
 * Four plain floats, zero by default, compared exactly component by component.
 */
#pragma once

namespace lumo {

struct Vec4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;
    constexpr bool operator==(const Vec4&) const = default;
};

}  // namespace lumo
