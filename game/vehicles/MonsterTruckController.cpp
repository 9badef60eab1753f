/*
 * Turns steering and throttle into joint and body commands. Each physics step first settles
 * verticalInput, from the AI value or the player's input component, then writes steering springs,
 * motors and wheel constraints, and finally adds downforce if the ground probe hits. The frame
 * update only drives the engine sound. Collision callbacks shift the centre of mass between the
 * marker and the body's origin. Missing joints are reported once at start and skipped afterwards.
 */
#include "game/vehicles/MonsterTruckController.h"

#include <cmath>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/World.h"
#include "game/race/UserInputControl.h"
#include "game/vehicles/Skidmarks.h"

void MonsterTruckController::remapReferences(const eng::RefMap& map) {
    map.remap(centerOfMass);
    map.remap(steeringJoint);
    map.remap(wheelJoints);
    map.remap(engineSound);
    map.remap(rb);
}

// Looks up rb, which the later methods test before use, so a truck without a body logs an error
// here and then goes without downforce, sound and centre-of-mass changes.
void MonsterTruckController::start() {
    rb = gameObject().getComponent<eng::RigidBody>();
    if (rb)
        rb->setCenterOfMass(eng::Vec3::zero());
    else
        eng::Log::error("MonsterTruckController on '" + gameObject().name() + "' has no rigid body");
    // All trucks share the scene's one skid-mark renderer: the last to start sets the width.
    if (auto* marks = world().findObjectOfType<Skidmarks>(true)) marks->SkidmarkWidth = skidWidth;
    checkScene();
}

// Logs the slots this truck's modes need but the scene left empty; the steps
// skip empty slots instead of failing.
void MonsterTruckController::checkScene() {
    auto need = [this](const std::vector<eng::HingeJoint*>& joints, int i, const char* what) {
        if (i < static_cast<int>(joints.size()) && joints[static_cast<size_t>(i)]) return;
        eng::Log::error("MonsterTruckController on '" + gameObject().name() + "': " + what + " " +
                        std::to_string(i) + " is empty");
    };
    need(steeringJoint, 0, "steering joint");
    need(steeringJoint, 1, "steering joint");
    if (allWheelTurn) {
        need(steeringJoint, 2, "steering joint");
        need(steeringJoint, 3, "steering joint");
    }
    // The front wheel joints are needed if either driving or braking uses them; otherwise the
    // check starts at the rear pair, index 2.
    for (int i = (allWheelDrive || allWheelBrake) ? 0 : 2; i < kWheels; ++i) need(wheelJoints, i, "wheel joint");
}

namespace {
eng::HingeJoint* slot(const std::vector<eng::HingeJoint*>& joints, int i) {
    return i < static_cast<int>(joints.size()) ? joints[static_cast<size_t>(i)] : nullptr;
}
}  // namespace

float MonsterTruckController::jumpAxis() const {
    const eng::Input* input = world().findSystem<eng::Input>();
    return input ? input->getAxis("Jump") : 0.0f;
}

// The throttle is chosen before the motors are commanded, because accelarationLogic reads
// verticalInput in the same step.
void MonsterTruckController::fixedUpdate() {
    if (AIControl) {
        verticalInput = aiInput;
    } else if (auto* input = gameObject().getComponent<UserInputControl>()) {
        verticalInput = input->Acceleration;
    } else {
        // The flag limits the error to one line instead of one per physics step.
        if (!warnedNoInput_)
            eng::Log::error("MonsterTruckController on '" + gameObject().name() +
                            "' has no UserInputControl; throttle 0");
        warnedNoInput_ = true;
        verticalInput = 0;
    }
    turnLogic();
    accelarationLogic();
    brakeLogic();
    if (grounded()) AddDownForce();
}

// Each pair takes its spring and damper from one joint, index 1 in front and 2 at the rear, and
// both joints get the same result. If that source joint is empty the whole pair is left as it was.
// With MaxTurnAngle 30 and input 0.5 the front target is 15 degrees and the rear one -7.5.
void MonsterTruckController::turnLogic() {
    auto steer = [this](int readFrom, int a, int b, float target) {
        eng::HingeJoint* src = slot(steeringJoint, readFrom);
        if (!src) return;
        eng::JointSpring spring;
        spring.spring = src->spring().spring;
        spring.damper = src->spring().damper;
        spring.targetPosition = target;
        if (auto* j = slot(steeringJoint, a)) j->setSpring(spring);
        if (auto* j = slot(steeringJoint, b)) j->setSpring(spring);
    };
    steer(1, 0, 1, horizontalInput * MaxTurnAngle);
    if (allWheelTurn) steer(2, 2, 3, horizontalInput * MaxTurnAngle * -0.5f);
}

// Starts from the joint's present motor and replaces only target velocity and force. With
// angularSpeed 100 and throttle -0.5 the target is -50. Inside the dead zone or under braking the
// target is still written, but the force is 0, so the motor does not push.
void MonsterTruckController::accelarationLogic() {
    const bool open = std::fabs(verticalInput) > kThrottleDeadZone && jumpAxis() < kJumpThreshold;
    auto command = [&](eng::JointMotor m) {
        m.targetVelocity = angularSpeed * verticalInput;
        m.force = open ? torque : 0.0f;
        return m;
    };
    if (allWheelDrive) {
        for (eng::HingeJoint* j : wheelJoints)
            if (j) j->setMotor(command(j->motor()));
        return;
    }
    // In rear drive joint 3 supplies the motor settings for both rear wheels, so if it is empty
    // neither is commanded.
    eng::HingeJoint* rear = slot(wheelJoints, 3);
    if (!rear) return;
    eng::JointMotor m = command(rear->motor());
    if (auto* j = slot(wheelJoints, 2)) j->setMotor(m);
    rear->setMotor(m);
}

// Constraints are rewritten every step, so letting go of "Jump" frees the wheels again. This also
// replaces any other constraint set on those bodies. Without allWheelBrake the front wheels are
// not touched.
void MonsterTruckController::brakeLogic() {
    const bool brake = jumpAxis() > kJumpThreshold;
    const eng::RigidbodyConstraints c =
        brake ? eng::RigidbodyConstraints::FreezeRotationX : eng::RigidbodyConstraints::None;
    for (int i = allWheelBrake ? 0 : 2; i < kWheels; ++i) {
        eng::HingeJoint* j = slot(wheelJoints, i);
        if (!j) continue;
        if (auto* wheel = j->gameObject().getComponent<eng::RigidBody>()) wheel->setConstraints(c);
    }
}

// The ray follows the truck's own down axis, not the world's, so a truck on its roof probes
// upwards. AddDownForce, by contrast, pushes along world down.
bool MonsterTruckController::grounded() {
    eng::PhysicsWorld* physics = world().findSystem<eng::PhysicsWorld>();
    if (!physics) return false;
    eng::RaycastHit hit;
    return physics->raycast(transform().position(), -transform().up(), hit, Raydistance, drivable);
}

void MonsterTruckController::AddDownForce() {
    if (rb) rb->addForce(eng::Vec3(0, -downForce, 0), eng::ForceMode::Force);
}

void MonsterTruckController::update() { soundManager(); }

void MonsterTruckController::soundManager() {
    if (engineSound && rb) {
        const float f = transform().inverseTransformDirection(rb->velocity()).z;
        const float w = rb->angularVelocity().length();
        // The sum of forward speed and the rotation and throttle term is scaled and capped at 1.
        // For example, f = 10, w = 5 and full throttle give 10 + (0.5 + 1) * 20 = 40, and 40 / 50
        // = 0.8 of the way from minPitch to maxPitch. The absolute value lets reversing raise the
        // pitch too.
        const float x = std::fmin(std::fabs(f + (w / 10 + verticalInput) * 20) / kPitchSpeedScale, 1.0f);
        engineSound->pitch = minPitch + (maxPitch - minPitch) * x;

        const eng::Input* input = world().findSystem<eng::Input>();
        const bool keys = input && (input->getKey(eng::Key::W) || input->getKey(eng::Key::S));
        const float goal = keys ? 1.0f : 0.5f;
        float& v = engineSound->volume;
        // Snaps to the goal once within a step, so the volume does not swing around it. The step
        // is per frame, not per second: going from 1 to 0.5 takes about 50 frames.
        if (std::fabs(v - goal) <= kVolumeStep)
            v = goal;
        else
            v += goal >= v ? kVolumeStep : -kVolumeStep;
    }
}

// The marker's local position serves directly as a chassis-space point, which holds because it is
// a direct child of the truck.
void MonsterTruckController::onCollisionEnter(const eng::Collision&) {
    if (rb && centerOfMass) rb->setCenterOfMass(centerOfMass->transform().localPosition());
}

void MonsterTruckController::onCollisionExit(const eng::Collision&) {
    if (rb) rb->setCenterOfMass(eng::Vec3::zero());
}
