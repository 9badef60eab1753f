// The motorbike: a rigid body on two suspension wheels (the front one
// steers, the rear one drives) with a gearbox, an engine-speed model read
// through a torque-efficiency table, a boost, wheelies, a lean that is only
// drawn (the physics body never rolls), surface-dependent tyre effects and
// three engine loops. It reads the keyboard / game controller (`simple`) or
// the on-screen controls that the bike camera routes to it (`touch`).
//
// Speeds are the bike's `speed`: velocity magnitude x 2.7. Angles in degrees.
// The rider's component (BikeAnimationMivo) sets `crash`; while it is on the
// bike reads no input, loses its constraints and rolls on the colliders of
// its visible wheels instead of the suspension wheels.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {
class AudioSource;
class Light;
class ParticleSystem;
class RigidBody;
class WheelCollider;
class Input;
struct Collision;
}  // namespace eng

namespace td {

enum class ControlMode { simple = 1, touch = 2 };

struct ConnectWheel {
    eng::GameObject* wheelFront = nullptr;  // visible front wheel, default none
    eng::GameObject* wheelBack = nullptr;   // visible rear wheel, default none
    eng::GameObject* AxleFront = nullptr;   // front axle, moves with the suspension, default none
    eng::GameObject* AxleBack = nullptr;    // rear axle, moves with the suspension, default none
};

struct WheelSetting {
    float Radius = 0.3f;    // m, radius of both suspension wheels, default 0.3
    float Weight = 1000;    // kg, mass of each suspension wheel, default 1000
    float Distance = 0.2f;  // m, suspension travel and the axle's visual travel, default 0.2
};

struct BikeWheels {
    ConnectWheel wheels;
    WheelSetting setting;
};

struct BikeLights {
    std::vector<eng::Light*> brakeLights;  // glow while braking or standing, default none
};

struct BikeSounds {
    eng::AudioSource* IdleEngine = nullptr;  // idle loop, default none
    eng::AudioSource* LowEngine = nullptr;   // low-load loop, default none
    eng::AudioSource* HighEngine = nullptr;  // high-load loop, default none
    eng::AudioSource* lowCrash = nullptr;    // played when the body hits something, default none
    eng::AudioSource* nitro = nullptr;       // boost hiss, default none
    eng::AudioSource* switchGear = nullptr;  // gear change click, default none
};

struct BikeParticles {
    eng::GameObject* brakeParticlePrefab = nullptr;  // template of the tyre effect, may be empty, default none
    eng::ParticleSystem* shiftParticle1 = nullptr;   // boost exhaust flame, default none
    eng::ParticleSystem* shiftParticle2 = nullptr;   // boost exhaust flame, default none
};

struct HitGround {
    std::string tag = "street";      // tag of the ground colliders this entry describes, default "street"
    bool grounded = false;           // tyre effect and sound whenever rolling faster than 5 unbraked, default false
    eng::ClipRef brakeSound;         // while braking or sliding, default none
    eng::ClipRef groundSound;        // while rolling, default none
    eng::Color brakeColor{0, 0, 0, 0};  // start colour of the tyre effect here, default (0, 0, 0, 0)
};

struct BikeSetting {
    bool showNormalGizmos = false;                  // editor drawing only, default false
    std::vector<HitGround> hitGround;               // surfaces, default none
    eng::GameObject* bikerMan = nullptr;            // the rider; the camera looks at it after a crash, default none
    std::vector<eng::GameObject*> cameraSwitchView; // fixed camera positions, default none
    eng::GameObject* MainBody = nullptr;            // body that leans and rears up; carries the rider, default none
    eng::GameObject* bikeSteer = nullptr;           // handlebar and fork, default none
    float maxWheelie = 40;                          // deg, largest wheelie angle, default 40
    float speedWheelie = 30;                        // wheelie rate, default 30
    float slipBrake = 3;                            // grip divisor approached braking with throttle, default 3
    float springs = 35000;                          // N/m, suspension spring of both wheels, default 35000
    float dampers = 4000;                           // N*s/m, suspension damper of both wheels, default 4000
    float bikePower = 120;                          // engine torque factor, default 120
    float shiftPower = 150;                         // engine torque factor during a boost, default 150
    float brakePower = 8000;                        // N*m, brake torque, default 8000
    eng::Vec3 shiftCentre{0, -0.6f, 0};             // m, bike-local centre of mass while riding, default (0, -0.6, 0)
    float maxSteerAngle = 30;                       // deg, front wheel at full input and low speed, default 30
    float maxTurn = 1.5f;                           // lean per degree of steering, default 1.5
    float shiftDownRPM = 1500;                      // rpm, automatic down-shift below, default 1500
    float shiftUpRPM = 4000;                        // rpm, automatic up-shift above, default 4000
    float idleRPM = 700;                            // rpm, idle engine speed, default 700
    float stiffness = 1;                            // tyre friction stiffness, default 1
    bool automaticGear = true;                      // automatic or manual gearbox, default true
    std::vector<float> gears{-10, 9, 6, 4.5f, 3, 2.5f};  // ratios, [0] reverse, default -10, 9, 6, 4.5, 3, 2.5
    float LimitBackwardSpeed = 60;                  // no drive in reverse at or above, default 60
    float LimitForwardSpeed = 220;                  // no drive forward at or above, default 220
};

struct WheelComponent {
    eng::GameObject* wheel = nullptr;      // visible wheel, spun by the physics step
    eng::GameObject* axle = nullptr;       // axle object, moved with the suspension
    eng::WheelCollider* collider = nullptr;  // the suspension wheel created for it
    eng::Vec3 startPos{};                  // m, axle's local position at creation
    float rotation = 0;                    // deg, visual spin 0..360
    float maxSteer = 0;                    // deg, steering angle at full input
    bool drive = false;                    // the engine drives this wheel
    float pos_y = 0;                       // m, local height of the created wheel object
};

class BikeControlMivo : public eng::ComponentT<BikeControlMivo> {
public:
    // The torque-efficiency table's defaults, entry i from 250 x i rpm.
    static const std::vector<float>& defaultEfficiencyTable();

    ControlMode controlMode = ControlMode::simple;  // input source, default simple
    bool activeControl = false;                     // reads input only while on, default false
    BikeWheels bikeWheels;
    BikeLights bikeLights;
    BikeSounds bikeSounds;
    BikeParticles bikeParticles;
private:
    std::array<eng::GameObject*, 4> Particle{};  // tyre effect per wheel, made on first ground contact
public:
    BikeSetting bikeSetting;
private:
    eng::Quat SteerRotation{};  // rest local rotation of bikeSteer
public:
    bool grounded = true;   // state: the last wheel processed touched the ground
private:
    float MotorRotation = 0;  // deg, smoothed lean
public:
    bool crash = false;     // state: the rider has fallen off
    float steer = 0;        // state: steering input -1..1
    bool brake = false;     // state: brake input
private:
    float slip = 0;         // divisor of the rear tyre's friction stiffness
public:
    bool Backward = false;  // state: stood still while in reverse gear
    float steer2 = 0;       // state: smoothed steering angle, deg
private:
    float accel = 0;        // throttle -1..1
    bool shifmotor = false; // a boost may start
public:
    float curTorque = 100;  // state: current torque factor
    float powerShift = 100; // state: boost reserve 0..100
    bool shift = false;     // state: boost input
private:
    float flipRotate = 0;   // 0 or 180: roll correction of an upside-down bike
public:
    float speed = 0;        // state: |velocity| x 2.7
    // Torque efficiency by engine speed; settable (content), checked at creation.
    std::vector<float> efficiencyTable = defaultEfficiencyTable();
private:
    float efficiencyTableStep = 250;  // rpm per table entry
    float shiftDelay = 0;   // s, level time before which no gear change is taken
    float Pitch = 0, PitchDelay = 0;  // engine pitch this step and the last
    float shiftTime = 0;    // sound hold after a gear change
public:
    int currentGear = 0;    // state: index into gears, 0 = reverse
    bool NeutralGear = true;  // state: neutral engaged (manual gearbox)
    float motorRPM = 0;     // state: engine speed, rpm
private:
    float wantedRPM = 0;    // filtered throttle demand
    float w_rotate = 0;     // deg, wheel spin held while braking
    eng::RigidBody* myRigidbody = nullptr;
    bool shifting = false;  // a boost is running
    float Wheelie = 0;      // deg
    eng::Quat deltaRotation1{}, deltaRotation2{};
public:
    float accelFwd = 0, accelBack = 0, steerAmount = 0;  // state: on-screen control values
private:
    std::array<WheelComponent, 2> wheels{};  // [0] front, [1] rear

public:
    // Gear changes (automatic gearbox, page up / page down with a manual one).
    void ShiftUp();
    void ShiftDown();

    // Read-outs for the camera, the rider, tests and tools.
    eng::RigidBody* body() const { return myRigidbody; }
    const WheelComponent& wheel(int i) const { return wheels[static_cast<size_t>(i & 1)]; }
    float throttle() const { return accel; }
    float wheelie() const { return Wheelie; }
    float lean() const { return MotorRotation; }
    float rearSlip() const { return slip; }
    bool boosting() const { return shifting; }
    bool ready() const { return ready_; }  // set up with a body and both wheels
    eng::GameObject* tyreEffect(int i) const { return Particle[static_cast<size_t>(i & 3)]; }
    float efficiencyAt(float rpm) const;  // table entry the engine speed falls in

    static WheelComponent SetWheelComponent(eng::GameObject& bike, eng::GameObject* wheel, eng::GameObject* axle,
                                            bool drive, float maxSteer, float pos_y);

    void awake() override;
    void fixedUpdate() override;
    void update() override;
    void onCollisionEnter(const eng::Collision&) override;
    void remapReferences(const eng::RefMap& map) override;

private:
    void checkSettings();
    void readInput();
    void automaticGearbox();
    void brakeAndGrip(WheelComponent& w, size_t index);
    void boost(float dt);
    void groundContact(WheelComponent& w, size_t index, float dt);
    void tyreEffects(WheelComponent& w, size_t index, const eng::Collider* ground, float sidewaysSlip, float dt);
    void noGroundContact(WheelComponent& w, size_t index, bool anyGrounded);
    void driveWheels();
    void engineSound();
    void frameBody(float dt);
    void setSkidmarks(WheelComponent& w, bool on);
    float gearRatio() const;
    eng::Input* input() const;

    bool ready_ = false;
    eng::Vec3 lastGoodPosition_{};  // m, where the body was in the last sound step
};

}  // namespace td
