/*
 * Assembles one truck as a tree of jointed rigid bodies. Along each corner the chain runs chassis,
 * strut, knuckle, wheel, and every joint sits on the child and connects back to the body made just
 * before it, so parents have to be built first. wheelPosition() places the struts, and the parts
 * below inherit that place. build() returns plain pointers into the world's objects, through which
 * later code reaches the joints to drive, steer and tune them.
 */
#include "game/scenes/TruckRigBuilder.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/CylinderCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/RigidBody.h"
#include "game/scenes/SceneLayers.h"

namespace td {

namespace {
constexpr float kHeadingYaw = 90;        // deg: truck forward (+z) along world +X
constexpr float kSteeringSlack = 5;      // deg the steering limits leave beyond full lock
}  // namespace

// Both settings are copied, so later changes to the caller's structs don't reach this builder. The
// world is held by reference and must outlive it.
TruckRigBuilder::TruckRigBuilder(eng::World& world, const TruckRigSettings& rig, const ControllerSettings& controller)
    : world_(world), rig_(rig), controller_(controller) {}

// Even indices lie at negative x and odd ones at positive x; indices below 2 go to the front.
// Index 2 gives x = -trackHalfWidth and z = -wheelBase / 2, the rear left corner. The order must
// match kCorner in build().
eng::Vec3 TruckRigBuilder::wheelPosition(int i) const {
    float x = (i % 2 == 0) ? -rig_.trackHalfWidth : rig_.trackHalfWidth;
    float z = (i < 2) ? rig_.wheelBase * 0.5f : -rig_.wheelBase * 0.5f;
    return {x, rig_.axleHeight, z};
}

TruckRig TruckRigBuilder::build(const std::string& name, const std::string& tag, const eng::Vec3& position,
                                const RigPlacement& placement) {
    using RC = eng::RigidbodyConstraints;
    // Any negative layer selects the default, so layer 0 remains a valid explicit choice.
    const int bodyLayer = placement.bodyLayer >= 0 ? placement.bodyLayer : kTruckLayer;
    const int wheelLayer = placement.wheelLayer >= 0 ? placement.wheelLayer : kWheelLayer;
    const RC laneZ = placement.laneLocked ? RC::FreezePositionZ : RC::None;
    TruckRig r;
    eng::GameObject& root = world_.createObject(name, position);
    root.transform().setRotation(eng::Quat::euler(0, kHeadingYaw, 0));
    root.setTag(tag);
    root.setLayer(bodyLayer);
    r.root = &root;

    auto& body = root.addComponent<eng::RigidBody>();
    body.setMass(rig_.chassisMass);
    body.setDrag(rig_.chassisDrag);
    body.setAngularDrag(rig_.chassisAngularDrag);
    // The truck heads along world X, so freezing position z stops sideways drift. Rotation about x
    // is the one left free, which lets the truck pitch.
    if (placement.laneLocked) body.setConstraints(RC::FreezePositionZ | RC::FreezeRotationY | RC::FreezeRotationZ);
    r.body = &body;

    eng::GameObject& bc = root.createChild("Body Collider");
    bc.setTag(tag);
    bc.setLayer(bodyLayer);
    auto& box = bc.addComponent<eng::BoxCollider>();
    box.setSize(rig_.chassisSize);
    eng::PhysicMaterial chassisMat;
    chassisMat.friction = rig_.chassisFriction;
    box.setMaterial(chassisMat);
    r.bodyCollider = &bc;

    // Just a marker object: the chassis body's centre of mass is not set from it here.
    r.centerOfMass = &root.createChild("CenterOfMass", rig_.centerOfMassMarker);
    r.looks = &root.createChild("Bodies");

    static const char* const kCorner[] = {"FL", "FR", "RL", "RR"};
    for (int i = 0; i < 4; ++i) {
        std::string c = kCorner[i];
        eng::GameObject& strut = root.createChild("Strut" + c, wheelPosition(i));
        strut.setLayer(bodyLayer);
        auto& sb = strut.addComponent<eng::RigidBody>();
        sb.setMass(rig_.hubMass);
        sb.setConstraints(laneZ);
        auto& cj = strut.addComponent<eng::ConfigurableJoint>();
        cj.setConnectedBody(&body);
        cj.setAxis({1, 0, 0});
        cj.setSecondaryAxis({0, 1, 0});
        // Y is the single axis with any freedom, so the strut slides up and down within
        // suspensionTravel and passes all other motion to the chassis.
        cj.setXMotion(eng::ConfigurableJointMotion::Locked);
        cj.setYMotion(eng::ConfigurableJointMotion::Limited);
        cj.setZMotion(eng::ConfigurableJointMotion::Locked);
        cj.setAngularXMotion(eng::ConfigurableJointMotion::Locked);
        cj.setAngularYMotion(eng::ConfigurableJointMotion::Locked);
        cj.setAngularZMotion(eng::ConfigurableJointMotion::Locked);
        cj.setLinearLimit(rig_.suspensionTravel);
        r.suspension[static_cast<size_t>(i)] = &cj;

        eng::GameObject& knuckle = strut.createChild("Knuckle" + c);
        knuckle.setLayer(bodyLayer);
        auto& kb = knuckle.addComponent<eng::RigidBody>();
        kb.setMass(rig_.hubMass);
        kb.setConstraints(laneZ);
        // All four corners get a steering hinge, the rear ones too; the spring is what holds a
        // knuckle straight against side loads.
        auto& steer = knuckle.addComponent<eng::HingeJoint>();
        steer.setConnectedBody(&sb);
        steer.setAxis({0, 1, 0});
        steer.setUseSpring(true);
        steer.setSpring({rig_.steeringSpring, rig_.steeringDamper, 0});
        steer.setUseLimits(true);
        // With a maxTurnAngle of 30 the limits are -35 and 35, so full lock is reached before the
        // hinge hits its stop.
        steer.setLimits({-(controller_.maxTurnAngle + kSteeringSlack), controller_.maxTurnAngle + kSteeringSlack, 0});
        r.steeringJoints[static_cast<size_t>(i)] = &steer;

        eng::GameObject& wheel = knuckle.createChild("Wheel" + c);
        wheel.setTag(tag);
        wheel.setLayer(wheelLayer);
        auto& wb = wheel.addComponent<eng::RigidBody>();
        wb.setMass(rig_.wheelMass);
        wb.setMaxAngularVelocity(rig_.wheelMaxAngularVelocity);
        auto& cyl = wheel.addComponent<eng::CylinderCollider>();
        cyl.setDirection(0);
        cyl.setRadius(rig_.wheelRadius);
        cyl.setHeight(rig_.wheelWidth);
        cyl.setRoundContact(rig_.roundWheelContact);
        eng::PhysicMaterial tyre;
        tyre.friction = rig_.wheelFriction;
        tyre.rollingFriction = rig_.wheelRollingFriction;
        cyl.setMaterial(tyre);
        // The hinge turns about x, the axle line across the truck. Its motor is switched on with
        // zero values, so it drives nothing until other code sets it through wheelJoints.
        auto& hinge = wheel.addComponent<eng::HingeJoint>();
        hinge.setConnectedBody(&kb);
        hinge.setAxis({1, 0, 0});
        hinge.setUseMotor(true);
        hinge.setMotor({0, 0, false});
        r.wheelJoints[static_cast<size_t>(i)] = &hinge;
        r.wheels[static_cast<size_t>(i)] = &wheel;
    }
    return r;
}

}  // namespace td
