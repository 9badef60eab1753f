// Small value types shared by every engine module: vectors, quaternions, colours.
//
// Conventions used everywhere in the engine and the game:
//  - Right-handed world, +Y up, +Z forward, +X right. One unit is one metre.
//  - Euler angles are in degrees, (x = pitch, y = yaw, z = roll), applied
//    roll first, then pitch, then yaw: q = Ry(y) * Rx(x) * Rz(z).
//  - Quaternions are unit quaternions (x, y, z, w); q * v rotates v.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vec3&) const = default;

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrLength() const { return x * x + y * y + z * z; }
    Vec3 normalized() const {
        float l = length();
        return l > 1e-12f ? *this / l : Vec3{};
    }

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
};

constexpr Vec3 operator*(float s, const Vec3& v) { return v * s; }
constexpr float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 scale(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float distance(const Vec3& a, const Vec3& b) { return (a - b).length(); }
constexpr Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
constexpr float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
constexpr float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Spherical interpolation of two vectors taken from the origin: the direction
// turns by t of the angle between them, the length moves by t between the lengths.
Vec3 slerp(const Vec3& a, const Vec3& b, float t);

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat identity() { return {}; }
    static Quat axisAngle(const Vec3& axis, float degrees);
    // Euler angles in degrees, see the convention at the top of this file.
    static Quat euler(float xDeg, float yDeg, float zDeg);
    static Quat euler(const Vec3& deg) { return euler(deg.x, deg.y, deg.z); }
    // Rotation whose forward (+Z) looks along `forward` with `up` as near up as possible.
    static Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3::up());

    Quat operator*(const Quat& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vec3 operator*(const Vec3& v) const {
        Vec3 u{x, y, z};
        Vec3 t = cross(u, v) * 2.0f;
        return v + t * w + cross(u, t);
    }
    constexpr Quat conjugate() const { return {-x, -y, -z, w}; }
    Quat inverse() const { return conjugate(); }
    Quat normalized() const;
    // Euler angles in degrees in [0, 360), the inverse of euler().
    Vec3 eulerAngles() const;
    constexpr bool operator==(const Quat&) const = default;
};

float angleBetween(const Quat& a, const Quat& b);  // degrees
// Spherical blend from a (t = 0) to b (t = 1) the short way round; t is clamped to 0..1.
Quat slerp(const Quat& a, const Quat& b, float t);

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color rgb8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

// Round half to even, the rounding of the game's read-outs (10.5 -> 10, 11.5 -> 12).
inline int roundToEven(float v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace eng
