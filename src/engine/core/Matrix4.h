#pragma once
#include <array>

#include "engine/core/Vec3.h"

namespace lumo {

// Column-major 4x4 matrix, as GL expects: m[col * 4 + row].
struct Matrix4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // identity

    // Translation * rotation about z * scale.
    static Matrix4 TRS(Vec3 t, float rotZ, Vec3 s);
    static Matrix4 Ortho(float left, float right, float bottom, float top, float nearZ, float farZ);
    Matrix4 operator*(const Matrix4& o) const;
    Vec3 MultiplyPoint(Vec3 p) const;
    Matrix4 Inverse() const;  // affine inverse (rotation/scale/translation)
};

}  // namespace lumo
