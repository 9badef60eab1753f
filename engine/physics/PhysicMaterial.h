// Surface values of a collider.
#pragma once

namespace eng {

struct PhysicMaterial {
    float friction = 0.6f;    // Coulomb friction coefficient, >= 0, default 0.6
    float bounciness = 0.0f;  // restitution 0 (no bounce) .. 1 (elastic), default 0
    // Rolling resistance (m): a rolling body is held back by a torque of this
    // times the contact force (tyres about 0.01); the larger of two touching
    // colliders' values counts. >= 0, default 0.
    float rollingFriction = 0.0f;
};

}  // namespace eng
