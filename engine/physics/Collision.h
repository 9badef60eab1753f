// A collision contact as delivered to onCollisionEnter/Stay/Exit. The record
// describes the OTHER side of the contact; it holds up to kMaxContacts points
// in a fixed array, so delivering one allocates nothing.
#pragma once

#include <array>

#include "engine/core/Math.h"

namespace eng {

class Collider;
class RigidBody;
class GameObject;

struct ContactPoint {
    Vec3 point;              // world-space contact point
    Vec3 normal;             // unit normal, pointing from the other collider towards this one
    float separation = 0;    // m, negative while the shapes overlap
    Collider* thisCollider = nullptr;   // the collider of the receiving side
    Collider* otherCollider = nullptr;  // the collider of the other side
};

struct Collision {
    static constexpr int kMaxContacts = 4;

    Collider* collider = nullptr;      // the other collider
    RigidBody* rigidbody = nullptr;    // the other collider's rigid body, nullptr when static
    GameObject* gameObject = nullptr;  // the other collider's object
    Vec3 relativeVelocity;             // m/s, other body's velocity minus this body's, before the impact
    Vec3 impulse;                      // N*s, total impulse the solver applied to this side
    std::array<ContactPoint, kMaxContacts> contacts{};
    int contactCount = 0;              // valid entries in contacts (0 for an exit)

    const ContactPoint& contact(int i) const { return contacts[static_cast<size_t>(i)]; }
};

}  // namespace eng
