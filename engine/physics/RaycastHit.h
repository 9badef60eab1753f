// What a ray cast found.
#pragma once

#include "engine/core/Math.h"

namespace eng {

class Collider;
class RigidBody;

struct RaycastHit {
    Collider* collider = nullptr;    // the collider hit
    RigidBody* rigidbody = nullptr;  // its rigid body, nullptr for static colliders
    Vec3 point;                      // world-space hit point
    Vec3 normal;                     // world-space surface normal at the hit (unit length)
    float distance = 0;              // m from the ray origin to the point
};

}  // namespace eng
