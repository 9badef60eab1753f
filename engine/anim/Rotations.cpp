/*
 * Turns about the cross product by the arccosine of the dot product, after handling nearly
 * parallel directions, whose cross product gives no usable axis.
 */
#include "engine/anim/Rotations.h"

#include <cmath>

namespace eng {

Quat fromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 f = from.normalized(), g = to.normalized();
    if (f.sqrLength() == 0 || g.sqrLength() == 0) return Quat::identity();
    float d = std::clamp(dot(f, g), -1.0f, 1.0f);
    if (d > 0.999999f) return Quat::identity();
    if (d < -0.999999f) {
        // Half a turn about any axis across the direction.
        Vec3 axis = cross(f, Vec3::right());
        // Along right the first cross product vanishes; up then gives one.
        if (axis.sqrLength() < 1e-6f) axis = cross(f, Vec3::up());
        return Quat::axisAngle(axis.normalized(), 180);
    }
    return Quat::axisAngle(cross(f, g).normalized(), std::acos(d) * kRad2Deg);
}

}  // namespace eng
