// The wreck detectors' probe: a ray from the truck's origin along its own up,
// at most 10 units, on the ordinary layers, triggers ignored. The truck's own
// body contains the origin and is never hit, so on its wheels the ray finds
// nothing; on its roof or side it meets the ground.
#pragma once

#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace wreck_probe {
inline constexpr float kRayLength = 10.0f;  // units

// Whether ground lies above the truck closer than `near` units (hit kept in `hit`).
inline bool groundAbove(const eng::Component& truck, eng::RaycastHit& hit, float near) {
    auto* physics = truck.world().findSystem<eng::PhysicsWorld>();
    if (!physics) return false;
    const eng::Transform& t = truck.transform();
    if (!physics->raycast(t.position(), t.up(), hit, kRayLength, eng::kDefaultRaycastLayers, false)) return false;
    return hit.distance < near;
}
}  // namespace wreck_probe
