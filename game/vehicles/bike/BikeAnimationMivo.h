// The motorbike's rider: feeds the rider's animation controller with speed,
// lean and an in-air flag, pins hands and feet to points on the bike, and
// decides crashes. A sensor ray in front of the bike that hits something
// while the bike goes faster than 50 throws the rider off as a ragdoll;
// `RestTime` seconds without a new hit put the rider back on the bike and
// set the bike upright.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {
class Collider;
class Animator;
class AudioSource;
class RigidBody;
}  // namespace eng

namespace td {

class BikeControlMivo;

struct IKPointsClass {
    eng::GameObject* rightHand = nullptr;  // grip on the bar, default none
    eng::GameObject* leftHand = nullptr;   // grip on the bar, default none
    eng::GameObject* rightFoot = nullptr;  // foot peg, default none
    eng::GameObject* leftFoot = nullptr;   // foot peg, default none
};

class BikeAnimationMivo : public eng::ComponentT<BikeAnimationMivo> {
public:
    static constexpr float kCrashSpeed = 50;  // bike speed above which a sensor hit is a crash
    static constexpr float kSensorLength = 1; // m

protected:
    eng::Animator* animator = nullptr;  // the rider's, found on creation
public:
    bool ikActive = false;              // limb goals on, default false
    float RestTime = 5;                 // s the fallen rider lies before being put back, default 5
    IKPointsClass IKPoints;
    eng::GameObject* myBike = nullptr;      // the bike, default none
    eng::GameObject* player = nullptr;      // the rider's root, default none
    eng::GameObject* eventPoint = nullptr;  // origin of the crash sensor ray, default none
    eng::AudioSource* crashSound = nullptr; // played when the rider falls, default none
    float throwSpeed = 12;                  // m/s, the thrown-off rider keeps the bike's velocity up to this, default 12
private:
    eng::RigidBody* bikeRigidbody = nullptr;
    BikeControlMivo* BikeScript = nullptr;
    eng::Vec3 myPosition{};   // rider's local position at creation
    eng::Quat myRotation{};   // rider's local rotation at creation
    float timer = 0;          // s left lying on the ground
    float steer = 0;          // lean given to the animation
    float speed = 0;          // signed speed given to the animation
    float groundedTime = 0;   // s of grace before the rider counts as airborne
    bool grounded = true;     // in-air flag given to the animation (true on the ground)

public:
    // Despite its name, true switches the ragdoll ON: every body of the rider
    // physical and every collider enabled; false: kinematic, colliders off.
    void DisableRagdoll(bool active);
    // Limb goals for this frame (the animation controller asks after its pass).
    void OnAnimatorIK();

    eng::Animator* riderAnimator() const { return animator; }
    float restTimer() const { return timer; }
    bool fallen() const { return timer > 0; }
    float animSteer() const { return steer; }
    bool animGrounded() const { return grounded; }
    bool ready() const { return ready_; }

    void awake() override;
    void fixedUpdate() override;
    void update() override;
    void remapReferences(const eng::RefMap& map) override;

private:
    void sense();
    void fall();
    void seat();

    bool ready_ = false;
    bool ragdollOn_ = false;
    std::vector<eng::RigidBody*> bodies_;   // the rider's, gathered on creation
    std::vector<eng::Collider*> colliders_; // the rider's, gathered on creation
};

}  // namespace td
