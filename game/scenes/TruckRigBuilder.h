// Builds the physical truck both sides drive: a chassis rigid body and, per
// wheel, a suspension strut on a configurable joint, a steering knuckle on a
// sprung hinge and the wheel on a motorised hinge. Index 0 and 1 are the
// front wheels (left, right), 2 and 3 the rear ones.
//
// The whole rig is one object tree under the chassis, so moving or turning
// the chassis object carries every part with it. The chassis is held in its
// lane's vertical plane (no sideways drift, yaw or roll) but may pitch over
// onto its roof.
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

class TruckRigBuilder {
public:
    TruckRigBuilder(eng::World& world, const TruckRigSettings& rig, const ControllerSettings& controller);

    // A rig at `position` heading along world +X, its colliders tagged `tag`.
    TruckRig build(const std::string& name, const std::string& tag, const eng::Vec3& position);

    // Wheel centre in chassis space.
    eng::Vec3 wheelPosition(int i) const;

private:
    eng::World& world_;
    TruckRigSettings rig_;
    ControllerSettings controller_;
};

}  // namespace td
