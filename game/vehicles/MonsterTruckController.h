// Drives one truck: a chassis rigid body with four wheels, each a rigid body
// turned by a motorised hinge joint (`wheelJoints`), steered by four spring
// hinge joints (`steeringJoint`); index 0 and 1 are the front pair, 2 and 3
// the rear pair. Every physics step turns one throttle and one steering
// value into motor, spring and brake commands, presses the truck to the
// ground while a downward probe finds drivable ground, and the centre of mass
// moves to the `centerOfMass` marker while the chassis touches something.
// Every frame the engine sound's pitch follows speed and throttle.
//
// The controller never creates or removes joints. While disabled it issues
// nothing, so the joints keep the commands last written.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {
class AudioSource;
class HingeJoint;
class RigidBody;
struct Collision;
}  // namespace eng

class MonsterTruckController : public eng::ComponentT<MonsterTruckController> {
public:
    static constexpr int kWheels = 4;
    static constexpr float kThrottleDeadZone = 0.05f;  // |throttle| at or below this gives no motor force
    static constexpr float kJumpThreshold = 0.1f;      // "Jump" axis above this brakes, at or above it cuts the motors
    static constexpr float kPitchSpeedScale = 50;      // forward speed + rotation term that gives the highest pitch
    static constexpr float kVolumeStep = 0.01f;        // engine volume change per frame

    float torque = 0;               // N*m, motor force of each driven wheel while the throttle is open, default 0
    float angularSpeed = 100;       // deg/s, motor target velocity at full throttle, default 100
    float MaxTurnAngle = 0;         // deg, steering angle at full steering input, default 0
    float downForce = 0;            // N, downward force each physics step while grounded, default 0
    bool allWheelDrive = true;      // true: all wheel joints driven; false: only the rear pair, default true
    bool allWheelTurn = false;      // true: the rear steering pair counter-steers by half, default false
    bool allWheelBrake = true;      // true: the brake locks all wheels; false: only the rear pair, default true
    float Raydistance = 0;          // m, length of the downward grounded probe, default 0
    float skidWidth = 0.5f;         // m, width handed to the skid-mark renderer, default 0.5
    uint32_t drivable = 0;          // layer mask of the ground the probe counts, default none
    eng::GameObject* centerOfMass = nullptr;  // marker (direct child) whose local position is the contact centre of mass, default none
    std::vector<eng::HingeJoint*> steeringJoint = std::vector<eng::HingeJoint*>(kWheels, nullptr);  // steering joints, front pair first, default 4 empty slots
    std::vector<eng::HingeJoint*> wheelJoints = std::vector<eng::HingeJoint*>(kWheels, nullptr);    // wheel joints, front pair first, default 4 empty slots
    eng::AudioSource* engineSound = nullptr;  // looping engine sound, default none
    float minPitch = 0;             // engine pitch at standstill (editor range 0..1), default 0
    float maxPitch = 0;             // highest engine pitch (editor range 1..3), default 0

private:
    eng::RigidBody* rb = nullptr;   // the truck's own rigid body, looked up before the first frame

public:
    float horizontalInput = 0;      // steering input -1..1, default 0
    float verticalInput = 0;        // throttle -1..1 (negative drives backwards), rewritten every physics step, default 0
    bool AIControl = false;         // true: the throttle comes from aiInput (opponent, display trucks), default false
    float aiInput = 0;              // throttle used while AIControl is on, default 0

    void start() override;
    void fixedUpdate() override;
    void update() override;
    void onCollisionEnter(const eng::Collision& c) override;
    void onCollisionExit(const eng::Collision& c) override;
    void remapReferences(const eng::RefMap& map) override;

    // Steering joints' spring targets from horizontalInput.
    void turnLogic();
    // Wheel motors from verticalInput.
    void accelarationLogic();
    // Locks the braked wheels' spin while "Jump" is held.
    void brakeLogic();
    // Whether the downward probe finds drivable ground within Raydistance.
    bool grounded();
    // Adds (0, -downForce, 0) to the chassis as a continuous force.
    void AddDownForce();
    // Engine loop pitch and volume, once per frame.
    void soundManager();

    eng::RigidBody* body() const { return rb; }

private:
    float jumpAxis() const;
    void checkScene();

    bool warnedNoInput_ = false;
};
