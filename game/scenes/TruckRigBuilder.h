// Builds the physical truck both sides drive: a chassis rigid body and, per
// wheel, a suspension strut on a configurable joint, a steering knuckle on a
// sprung hinge and the wheel on a motorised hinge. Index 0 and 1 are the
// front wheels (left, right), 2 and 3 the rear ones.
//
// The whole rig is one object tree under the chassis, so moving or turning
// the chassis object carries every part with it. A race truck's chassis is
// held in its lane's vertical plane (no sideways drift, yaw or roll) but may
// pitch over onto its roof; a display truck's is free (RigPlacement).
#pragma once
#include <array>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/content/GameSettings.h"

namespace eng {
class RigidBody;
class HingeJoint;
class ConfigurableJoint;
}  // namespace eng

namespace td {

struct TruckRig {
    eng::GameObject* root = nullptr;            // the chassis object
    eng::RigidBody* body = nullptr;             // the chassis rigid body
    eng::GameObject* bodyCollider = nullptr;    // child "Body Collider"
    eng::GameObject* centerOfMass = nullptr;    // child "CenterOfMass" marker
    eng::GameObject* looks = nullptr;           // child "Bodies": the truck looks go here
    std::array<eng::GameObject*, 4> wheels{};   // wheel objects (spin with the wheel)
    std::array<eng::HingeJoint*, 4> wheelJoints{};
    std::array<eng::HingeJoint*, 4> steeringJoints{};
    std::array<eng::ConfigurableJoint*, 4> suspension{};
};

// How a rig sits in the scene: race trucks keep to their lane's plane on the
// truck and wheel layers; display trucks roam freely on layers of their own.
struct RigPlacement {
    bool laneLocked = true;   // no sideways drift, yaw or roll, default on
    int bodyLayer = -1;       // chassis layer, -1: the truck layer, default -1
    int wheelLayer = -1;      // wheel layer, -1: the wheel layer, default -1
};

class TruckRigBuilder {
public:
    TruckRigBuilder(eng::World& world, const TruckRigSettings& rig, const ControllerSettings& controller);

    // A rig at `position` heading along world +X, its colliders tagged `tag`.
    TruckRig build(const std::string& name, const std::string& tag, const eng::Vec3& position,
                   const RigPlacement& placement = {});

    // Wheel centre in chassis space.
    eng::Vec3 wheelPosition(int i) const;

private:
    eng::World& world_;
    TruckRigSettings rig_;
    ControllerSettings controller_;
};

}  // namespace td
