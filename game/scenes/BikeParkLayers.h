// Object layers of the bike park. The rider's ragdoll never touches its own
// limbs or the bike (it starts inside the bike's shape when thrown off);
// walls, obstacles and ramps block the chase camera's view.
#pragma once

#include "engine/physics/PhysicsLayers.h"

namespace td {

constexpr int kParkGroundLayer = 8;
constexpr int kBikeLayer = 11;
constexpr int kRiderLayer = 12;
constexpr int kParkWallLayer = 13;
constexpr uint32_t kCameraBlockMask = eng::layerMask(kParkWallLayer) | eng::layerMask(kParkGroundLayer);

}  // namespace td
