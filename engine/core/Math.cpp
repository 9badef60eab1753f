/*
 * Holds the rotation maths that is too long for inline code: blending vectors and quaternions, and
 * converting between quaternions and axis-angle, Euler or look directions. axisAngle is the base
 * that euler multiplies three times and that the vector slerp uses for opposite directions.
 * Near-zero lengths and nearly equal or opposite directions take branches of their own, because
 * the general formulas divide by a length or sine that vanishes there.
 */
#include "engine/core/Math.h"

namespace eng {

Vec3 slerp(const Vec3& a, const Vec3& b, float t) {
    t = clamp01(t);
    float la = a.length(), lb = b.length();
    if (la < 1e-6f || lb < 1e-6f) return lerp(a, b, t);
    Vec3 na = a / la, nb = b / lb;
    float c = std::clamp(dot(na, nb), -1.0f, 1.0f);
    float angle = std::acos(c);
    float len = lerp(la, lb, t);
    if (angle < 1e-5f) return lerp(a, b, t);
    Vec3 dir;
    if (angle > kPi - 1e-4f) {
        // Opposite directions: turn about any axis perpendicular to a.
        Vec3 axis = cross(na, Vec3::right());
        // The first axis vanishes when a lies along X. From (1, 0, 0) to (-1, 0, 0) the axis
        // becomes +Z, and t = 0.5 gives (0, 1, 0).
        if (axis.sqrLength() < 1e-6f) axis = cross(na, Vec3::up());
        dir = Quat::axisAngle(axis.normalized(), angle * t * kRad2Deg) * na;
    } else {
        float s = std::sin(angle);
        dir = na * (std::sin((1 - t) * angle) / s) + nb * (std::sin(t * angle) / s);
    }
    return dir.normalized() * len;
}

Quat Quat::axisAngle(const Vec3& axis, float degrees) {
    Vec3 n = axis.normalized();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::euler(float xDeg, float yDeg, float zDeg) {
    return axisAngle(Vec3::up(), yDeg) * axisAngle(Vec3::right(), xDeg) *
           axisAngle(Vec3::forward(), zDeg);
}

Quat Quat::normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 1e-12f) return identity();
    return {x / l, y / l, z / l, w / l};
}

Quat Quat::lookRotation(const Vec3& forward, const Vec3& upHint) {
    Vec3 f = forward.normalized();
    if (f.sqrLength() < 1e-12f) return identity();
    Vec3 r = cross(upHint, f);
    // A forward parallel to the hint leaves no sideways direction, so +Z stands in for up; if
    // forward lies along Z too, +X is taken as right.
    if (r.sqrLength() < 1e-10f) r = cross(Vec3::forward(), f);
    if (r.sqrLength() < 1e-10f) r = Vec3::right();
    r = r.normalized();
    Vec3 u = cross(f, r);
    // Rotation matrix columns: r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    // Each branch first works out a component that is well away from zero, then divides by four
    // times it. A half turn about Y has trace -1, where this branch would divide by 0; the Y
    // branch gets s = 4 and y = 1.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

static float wrap360(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    // A tiny negative angle plus 360 can round to 360 itself, which is outside the promised range.
    if (d >= 359.9999f) d = 0;
    return d;
}

Vec3 Quat::eulerAngles() const {
    // Inverse of Ry * Rx * Rz.
    Quat q = normalized();
    float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    sinX = std::clamp(sinX, -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sinX) > 0.99999f) {
        // Looking straight up or down, yaw and roll turn about the same axis, so roll is set to 0
        // and yaw carries the whole turn.
        ex = std::copysign(90.0f, sinX);
        ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1 - 2 * (q.y * q.y + q.z * q.z)) * kRad2Deg;
        ez = 0;
    } else {
        ex = std::asin(sinX) * kRad2Deg;
        ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1 - 2 * (q.x * q.x + q.y * q.y)) * kRad2Deg;
        ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z)) * kRad2Deg;
    }
    return {wrap360(ex), wrap360(ey), wrap360(ez)};
}

float angleBetween(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the absolute value. The dot product is the cosine of
    // half the angle: 0.7071 gives 45, doubled to 90 degrees.
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    d = std::min(d, 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

}  // namespace eng

namespace eng {

Quat slerp(const Quat& a, const Quat& bIn, float t) {
    t = clamp01(t);
    Quat b = bIn;
    float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (c < 0) {  // the short way round
        b = {-b.x, -b.y, -b.z, -b.w};
        c = -c;
    }
    float ka = 1 - t, kb = t;
    // Above this limit the sine is small and the plain linear weights are close enough; the final
    // normalisation restores unit length.
    if (c < 0.9995f) {
        const float angle = std::acos(std::min(c, 1.0f));
        const float s = std::sin(angle);
        ka = std::sin((1 - t) * angle) / s;
        kb = std::sin(t * angle) / s;
    }
    return Quat{a.x * ka + b.x * kb, a.y * ka + b.y * kb, a.z * ka + b.z * kb, a.w * ka + b.w * kb}.normalized();
}

}  // namespace eng
