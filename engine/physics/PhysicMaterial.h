// Surface values of a collider.
#pragma once

namespace eng {

struct PhysicMaterial {
    float friction = 0.6f;    // Coulomb friction coefficient, >= 0, default 0.6
    float bounciness = 0.0f;  // restitution 0 (no bounce) .. 1 (elastic), default 0
};

}  // namespace eng
