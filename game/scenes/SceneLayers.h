// Object layers of the race scene. The grounded probe of the trucks looks
// for kGroundLayer only; the chassis sits on kTruckLayer and the wheels on
// kWheelLayer, and those two layers do not collide (a wheel that rubs its
// own chassis would jam).
#pragma once
#include <cstdint>

#include "engine/physics/PhysicsLayers.h"

namespace td {

constexpr int kGroundLayer = 8;
constexpr int kTruckLayer = 9;
constexpr int kWheelLayer = 10;  // wheels never touch their own chassis
// Display trucks in the scenery: their chassis and wheels touch only the
// ground, never the race trucks (nor each other's chassis and wheels).
constexpr int kDisplayTruckLayer = 11;
constexpr int kDisplayWheelLayer = 12;
constexpr uint32_t kDrivableMask = eng::layerMask(kGroundLayer);

}  // namespace td
