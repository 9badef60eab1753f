// Conversions between the engine's math types and Bullet's. Physics-layer
// sources only: it includes Bullet.
#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "engine/core/Math.h"

namespace eng {

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 toEng(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat toEng(const btQuaternion& q) { return Quat(q.x(), q.y(), q.z(), q.w()); }
inline btTransform toBt(const Vec3& p, const Quat& q) { return btTransform(toBt(q), toBt(p)); }
inline Quat rotationOf(const btTransform& t) {
    btQuaternion q;
    t.getBasis().getRotation(q);
    return toEng(q).normalized();
}
// Unit vector perpendicular to v (v unit length).
inline Vec3 anyPerpendicular(const Vec3& v) {
    Vec3 a = std::fabs(v.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    return cross(v, a).normalized();
}
// Rotation whose x, y, z axes are the given orthonormal columns.
Quat quatFromAxes(const Vec3& x, const Vec3& y, const Vec3& z);

}  // namespace eng
