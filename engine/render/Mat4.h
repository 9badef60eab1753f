// 4x4 matrix, column-major (m[col * 4 + row]) as the shaders expect.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Vec4.h"

namespace eng {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    // Determinant of the upper-left 3x3 block: negative for a mirroring transform.
    float det3() const;
    static Mat4 translation(const Vec3& t);
    static Mat4 scaling(const Vec3& s);
    static Mat4 rotation(const Quat& q);
    static Mat4 trs(const Vec3& t, const Quat& r, const Vec3& s);
    // Right-handed view looking along +z of the camera's rotation: the camera
    // space keeps +x right, +y up and looks down -z (OpenGL clip convention).
    static Mat4 view(const Vec3& eye, const Quat& rotation);
    // Vertical field of view in degrees; depth mapped to -1..1.
    static Mat4 perspective(float fovYDeg, float aspect, float nearZ, float farZ);
    static Mat4 orthographic(float left, float right, float bottom, float top, float nearZ, float farZ);

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    Mat4 operator*(const Mat4& o) const;
    Vec4 operator*(const Vec4& v) const;
    Vec3 transformPoint(const Vec3& p) const;      // w = 1, no divide
    Vec3 transformDirection(const Vec3& d) const;  // w = 0
    Mat4 transposed() const;
    Mat4 inverse() const;  // general inverse; identity when singular
};

}  // namespace eng
