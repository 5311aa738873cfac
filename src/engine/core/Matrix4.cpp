/*
 * Does the arithmetic of affine transforms stored column by column, with the translation in m[12]
 * to m[14]. TRS and Ortho build matrices, operator* chains them so that the right-hand operand
 * acts first, and MultiplyPoint and Inverse ignore the bottom row, so both suit affine matrices
 * only.
 */
#include "engine/core/Matrix4.h"

#include <cmath>

namespace lumo {

Matrix4 Matrix4::TRS(Vec3 t, float rotZ, Vec3 s) {
    const float c = std::cos(rotZ), n = std::sin(rotZ);
    Matrix4 r;
    // Each group of four is a column: a quarter turn with scale (2, 3, 1) makes the first (0, 2,
    // 0, 0), so local x points up with length 2.
    r.m = {c * s.x, n * s.x, 0, 0, -n * s.y, c * s.y, 0, 0, 0, 0, s.z, 0, t.x, t.y, t.z, 1};
    return r;
}

Matrix4 Matrix4::Ortho(float l, float r, float b, float t, float n, float f) {
    Matrix4 o;
    // With l = 0 and r = 800, x = 800 gives 2 - 1 = 1. Opposite bounds must differ, since each
    // difference is a divisor.
    o.m = {2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -2 / (f - n), 0,
           -(r + l) / (r - l), -(t + b) / (t - b), -(f + n) / (f - n), 1};
    return o;
}

Matrix4 Matrix4::operator*(const Matrix4& o) const {
    Matrix4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float v = 0;
            for (int k = 0; k < 4; ++k) v += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = v;
        }
    }
    return r;
}

Vec3 Matrix4::MultiplyPoint(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Matrix4 Matrix4::Inverse() const {
    // General 3x3 inverse of the linear part, then the translation.
    const float a = m[0], b = m[4], c = m[8];
    const float d = m[1], e = m[5], f = m[9];
    const float g = m[2], h = m[6], i = m[10];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    Matrix4 r;
    // A scale of 0 on one axis makes the determinant 0; the caller then gets the identity.
    if (det == 0) return r;
    const float inv = 1 / det;
    const float m00 = A * inv, m01 = -(b * i - c * h) * inv, m02 = (b * f - c * e) * inv;
    const float m10 = B * inv, m11 = (a * i - c * g) * inv, m12 = -(a * f - c * d) * inv;
    const float m20 = C * inv, m21 = -(a * h - b * g) * inv, m22 = (a * e - b * d) * inv;
    const float tx = m[12], ty = m[13], tz = m[14];
    r.m = {m00, m10, m20, 0, m01, m11, m21, 0, m02, m12, m22, 0,
           -(m00 * tx + m01 * ty + m02 * tz), -(m10 * tx + m11 * ty + m12 * tz), -(m20 * tx + m21 * ty + m22 * tz), 1};
    return r;
}

}  // namespace lumo
