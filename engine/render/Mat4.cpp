/*
 * Builds and combines the transforms used for placing objects and projecting them. Vectors are
 * columns, so in a * b the right-hand matrix acts first, and a transform's translation sits in
 * m[12..14]. A new Mat4 is the identity, so the builders write just the elements that differ from
 * it.
 */
#include "engine/render/Mat4.h"

#include <cmath>

namespace eng {

Mat4 Mat4::translation(const Vec3& t) {
    Mat4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Mat4 Mat4::scaling(const Vec3& s) {
    Mat4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

// The columns of a rotation matrix are the images of the three axes, so rotating each axis gives
// the matrix directly.
Mat4 Mat4::rotation(const Quat& q) {
    Vec3 x = q * Vec3::right(), y = q * Vec3::up(), z = q * Vec3::forward();
    Mat4 r;
    r.m[0] = x.x; r.m[1] = x.y; r.m[2] = x.z;
    r.m[4] = y.x; r.m[5] = y.y; r.m[6] = y.z;
    r.m[8] = z.x; r.m[9] = z.y; r.m[10] = z.z;
    return r;
}

// Equals translation * rotation * scaling without the two products: each rotated axis is stretched
// by its own scale. With no rotation, scale 2 and t = (5, 0, 0), the point (1, 0, 0) goes to (7,
// 0, 0).
Mat4 Mat4::trs(const Vec3& t, const Quat& q, const Vec3& s) {
    Vec3 x = q * Vec3::right() * s.x, y = q * Vec3::up() * s.y, z = q * Vec3::forward() * s.z;
    Mat4 r;
    r.m[0] = x.x; r.m[1] = x.y; r.m[2] = x.z;
    r.m[4] = y.x; r.m[5] = y.y; r.m[6] = y.z;
    r.m[8] = z.x; r.m[9] = z.y; r.m[10] = z.z;
    r.m[12] = t.x; r.m[13] = t.y; r.m[14] = t.z;
    return r;
}

Mat4 Mat4::view(const Vec3& eye, const Quat& rot) {
    // The camera's right goes to screen right, its up to screen up and its
    // forward (+z) into the screen (-z in GL camera space). This mirrors the
    // right-handed GL camera, so front faces are the ones wound clockwise on
    // screen (the renderer sets glFrontFace(GL_CW)).
    Vec3 r = rot * Vec3::right(), u = rot * Vec3::up(), b = -(rot * Vec3::forward());
    Mat4 v;
    // The axes go into rows, not columns, because the inverse of a rotation is its transpose. This
    // holds only for a rotation that keeps the axes at unit length.
    const Vec3 rows[3] = {r, u, b};
    for (int i = 0; i < 3; ++i) {
        v.at(i, 0) = rows[i].x;
        v.at(i, 1) = rows[i].y;
        v.at(i, 2) = rows[i].z;
        // Moves the eye to the origin, measured along the camera's axes. An unrotated camera at
        // (0, 0, -10) has b = (0, 0, -1), so this gives -10 for z and the world origin lands 10
        // units in front.
        v.at(i, 3) = -dot(rows[i], eye);
    }
    return v;
}

// Needs 0 < fovYDeg < 180, a nonzero aspect and n different from f. At 90 degrees t is 1. With n =
// 1 and f = 3, m[10] is -2 and m[14] is -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
Mat4 Mat4::perspective(float fovYDeg, float aspect, float n, float f) {
    float t = 1.0f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
    Mat4 p;
    p.m[0] = t / aspect;
    p.m[5] = t;
    p.m[10] = (f + n) / (n - f);
    p.m[11] = -1;
    p.m[14] = 2 * f * n / (n - f);
    // Clears the identity's 1, so that w is exactly -z, the distance the later divide needs.
    p.m[15] = 0;
    return p;
}

// Maps each range linearly to -1..1 and leaves w at 1; opposite limits must differ. For l = 0 and
// r = 10, x is scaled by 0.2 and shifted by -1, so 0 goes to -1 and 10 to 1.
Mat4 Mat4::orthographic(float l, float r, float b, float t, float n, float f) {
    Mat4 o;
    o.m[0] = 2 / (r - l);
    o.m[5] = 2 / (t - b);
    o.m[10] = -2 / (f - n);
    o.m[12] = -(r + l) / (r - l);
    o.m[13] = -(t + b) / (t - b);
    o.m[14] = -(f + n) / (f - n);
    return o;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    // The result is built apart from both operands, so a matrix may be multiplied by itself.
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

Vec4 Mat4::operator*(const Vec4& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

// With a perspective matrix the result is still undivided, and the w needed for the divide is
// dropped; use the Vec4 product there.
Vec3 Mat4::transformPoint(const Vec3& p) const { return (*this * Vec4(p, 1)).xyz(); }
Vec3 Mat4::transformDirection(const Vec3& d) const { return (*this * Vec4(d, 0)).xyz(); }

Mat4 Mat4::transposed() const {
    Mat4 t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t.at(r, c) = at(c, r);
    return t;
}

// Adjugate method: inv receives the transposed cofactors, which are then divided by the
// determinant.
Mat4 Mat4::inverse() const {
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Row 0 of the adjugate times column 0 of the matrix is the determinant, so no further
    // cofactors are needed.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // The threshold is absolute, so tiny scales count as singular too: a uniform scale of 1e-7 has
    // determinant 1e-21 and yields the identity.
    if (std::abs(det) < 1e-20f) return {};
    Mat4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
    return r;
}

// Expands along the first row. Scaling by (2, 3, 4) gives 24, by (-1, 1, 1) gives -1.
float Mat4::det3() const {
    return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
           at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
           at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
}

}  // namespace eng
