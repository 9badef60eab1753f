// Lap resets shared by the benchmarks' trucks on our physics layer: every
// truck is a chassis followed by its four wheels (children of the chassis,
// at the given corners) in `all`.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/GameObject.h"

// Puts every truck back at its start, wheels at their corners, all at rest.
inline void resetTrucks(const std::vector<eng::RigidBody*>& chassis, const std::vector<eng::Vec3>& starts,
                        const std::vector<eng::RigidBody*>& all, const float (&corners)[4][3]) {
    for (size_t i = 0; i < chassis.size(); ++i)
        chassis[i]->transform().setPositionAndRotation(starts[i], eng::Quat::identity());
    for (size_t i = 0; i < all.size(); ++i) {
        if (i % 5) {
            const float* c = corners[i % 5 - 1];
            all[i]->transform().setLocalPosition({c[0], c[1], c[2]});
            all[i]->transform().setLocalRotation(eng::Quat::identity());
        }
        all[i]->setVelocity({});
        all[i]->setAngularVelocity({});
    }
}
