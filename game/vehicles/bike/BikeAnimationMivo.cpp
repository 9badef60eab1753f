/*
 * Switches a rider between two states: seated and animated with limbs pinned to the bike, or a
 * ragdoll thrown off it. awake collects the parts and begins in the ragdoll state. sense looks
 * ahead for an obstacle and calls fall, which starts timer; update counts it down and calls seat
 * in each frame where it stands at 0. The crash flag on BikeControlMivo is raised by fall and
 * cleared by seat. ready_ keeps update and fixedUpdate idle when awake found a required part
 * missing.
 */
#include "game/vehicles/bike/BikeAnimationMivo.h"

#include <algorithm>
#include <vector>

#include "engine/anim/Humanoid.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/World.h"
#include "engine/ui/Animator.h"
#include "game/vehicles/bike/BikeControlMivo.h"
#include "game/vehicles/bike/BikeMath.h"

namespace td {

using namespace bikemath;

// BikeScript, bikeRigidbody and the lists of ragdoll parts are not handled here; awake derives
// them from myBike and player.
void BikeAnimationMivo::remapReferences(const eng::RefMap& map) {
    map.remap(animator);
    map.remap(IKPoints.rightHand);
    map.remap(IKPoints.leftHand);
    map.remap(IKPoints.rightFoot);
    map.remap(IKPoints.leftFoot);
    map.remap(myBike);
    map.remap(player);
    map.remap(eventPoint);
    map.remap(crashSound);
}

void BikeAnimationMivo::awake() {
    BikeScript = myBike ? myBike->getComponent<BikeControlMivo>() : nullptr;
    bikeRigidbody = myBike ? myBike->getComponent<eng::RigidBody>() : nullptr;
    if (!player || !BikeScript || !bikeRigidbody || !eventPoint) {
        eng::Log::error("rider " + gameObject().name() + ": no rider, bike or sensor point; the rider is skipped");
        return;
    }
    animator = player->getComponentInChildren<eng::Animator>(true);
    // The callback holds this component's address, so the animator must not call it once the
    // component is gone.
    if (animator) animator->onAnimatorIK.push_back([this](eng::Animator&) { OnAnimatorIK(); });
    // The local pose at creation is the riding pose that seat writes back.
    myPosition = player->transform().localPosition();
    myRotation = player->transform().localRotation();
    player->getComponentsInChildren(bodies_, true);
    player->getComponentsInChildren(colliders_, true);
    // Beginning limp makes the first seat call count as a recovery, so it restores the rest pose
    // as well.
    DisableRagdoll(true);
    ready_ = true;
}

// Passing true turns the ragdoll on, whatever the name suggests: the bodies go dynamic and the
// colliders work. Passing false leaves the limbs to the animation.
void BikeAnimationMivo::DisableRagdoll(bool active) {
    for (eng::RigidBody* rb : bodies_) rb->setIsKinematic(!active);
    for (eng::Collider* c : colliders_) c->setEnabled(active);
    ragdollOn_ = active;
}

void BikeAnimationMivo::fall() {
    // A rider with a parent is still on the bike. A repeated fall while already thrown skips the
    // message, sound and detaching, but sets the velocity and restarts the timer again.
    if (player->transform().parent()) {
        eng::Log::info("rider " + myBike->name() + ": thrown off at " + std::to_string(static_cast<int>(BikeScript->speed)));
        if (crashSound) crashSound->play();
        player->transform().setParent(nullptr, true);
    }
    DisableRagdoll(true);
    // The rider leaves the bike with the bike's own velocity, up to throwSpeed
    // (faster limbs would pass through walls and ground between two steps).
    eng::Vec3 v = bikeRigidbody->velocity();
    // A negative throwSpeed counts as 0. With a cap of 10, a bike velocity of length 25 is
    // shortened to 10 in the same direction.
    const float cap = std::max(throwSpeed, 0.0f);
    if (v.length() > cap) v = v.normalized() * cap;
    for (eng::RigidBody* rb : bodies_) rb->setVelocity(v);
    // Left on, the animator would pose the limbs against the physics. update and OnAnimatorIK also
    // return early while it is off.
    if (animator) animator->setEnabled(false);
    BikeScript->crash = true;
    timer = RestTime;
}

void BikeAnimationMivo::sense() {
    auto* physics = world().findSystem<eng::PhysicsWorld>();
    if (!physics) return;
    eng::Transform& ep = eventPoint->transform();
    // In the air the ray tips about 14 degrees below the sensor's forward axis (0.25 down for 1
    // ahead).
    eng::Vec3 dir = BikeScript->grounded ? ep.forward() : ep.transformDirection({0, -0.25f, 1});
    eng::RaycastHit hit;
    if (!physics->raycast(ep.position(), dir, hit, kSensorLength)) return;
    if (BikeScript->speed <= kCrashSpeed) return;
    // Only the ray's one reported hit is judged: when it belongs to this object's own hierarchy,
    // nothing behind it is considered.
    if (hit.collider->transform().root() == transform().root()) return;
    fall();
}

void BikeAnimationMivo::seat() {
    // Must be read before DisableRagdoll(false), which overwrites the flag.
    const bool wasFallen = ragdollOn_;
    if (animator && !animator->enabled()) animator->setEnabled(true);
    DisableRagdoll(false);
    eng::GameObject* body = BikeScript->bikeSetting.MainBody;
    eng::Transform* seatParent = body ? &body->transform() : &myBike->transform();
    if (player->transform().parent() != seatParent) player->transform().setParent(seatParent, false);
    if (wasFallen)
        if (auto* rig = player->getComponent<eng::HumanoidRig>()) rig->restoreRestPose();
    // Set after the parent, because these local values are relative to it.
    player->transform().setLocalPosition(myPosition);
    player->transform().setLocalRotation(myRotation);
    // seat runs in every frame of normal riding, but this part runs once per crash because it
    // clears the flag it tests.
    if (BikeScript->crash) {
        bikeRigidbody->addForce({0, 10000, 0});
        // Keeps only the heading and drops pitch and roll, so the bike stands upright again.
        bikeRigidbody->setRotation(eng::Quat::euler(0, transform().eulerAngles().y, 0));
        // Lifted by its wheels' height, so the suspension is not set upright inside the ground.
        const WheelSetting& w = BikeScript->bikeWheels.setting;
        bikeRigidbody->setPosition(bikeRigidbody->position() + eng::Vec3{0, w.Radius + w.Distance, 0});
        BikeScript->crash = false;
        eng::Log::info("rider " + myBike->name() + ": back on the bike");
    }
}

// At a low frame rate a fast bike covers more than the sensor's length
// between two frames and stops at the wall before the frame looks; the
// sensor therefore looks in every physics step as well.
void BikeAnimationMivo::fixedUpdate() {
    if (ready_) sense();
}

void BikeAnimationMivo::update() {
    if (!ready_) return;
    const float dt = world().time().deltaTime;
    // The exact comparison with 0 below relies on MoveToward landing on its target and not
    // stepping past it.
    timer = MoveToward(timer, 0, dt);
    // Comes before the timer test, so a fall in this frame restarts the timer and a positive
    // RestTime keeps seat from undoing it at once.
    sense();
    if (timer == 0) seat();
    if (!animator || !animator->enabled()) return;
    const BikeControlMivo& b = *BikeScript;
    // Tests the delayed flag kept here, not the bike's own, so a short hop does not straighten the
    // rider.
    if (b.speed > kCrashSpeed && grounded)
        steer = b.steer;
    else
        steer = MoveToward(steer, 0, dt * 10);
    if (b.grounded) {
        // Falling from 2 at 10 per second gives 0.2 s in the air before grounded turns false, so
        // small bumps do not switch the animation.
        groundedTime = 2;
        grounded = true;
    } else {
        groundedTime = MoveToward(groundedTime, 0, dt * 10);
        if (groundedTime == 0) grounded = false;
    }
    // Reversing is passed on as a negative speed, which OnAnimatorIK also reads to release limbs.
    speed = b.currentGear <= 0 && b.Backward ? -b.speed : b.speed;
    animator->setFloat("speed", speed);
    animator->setFloat("right", steer);
    animator->setBool("grounded", grounded);
}

void BikeAnimationMivo::OnAnimatorIK() {
    if (!animator || !animator->enabled()) return;
    using G = eng::AvatarGoal;
    if (!ikActive) {
        animator->setIKPositionWeight(G::RightHand, 0);
        animator->setIKRotationWeight(G::RightHand, 0);
        return;
    }
    // A limb left unpinned this frame keeps its animated pose: its goal is where it is.
    auto* rig = player->getComponent<eng::HumanoidRig>();
    for (G g : {G::LeftFoot, G::RightFoot, G::LeftHand, G::RightHand}) {
        animator->setIKPositionWeight(g, 1);
        animator->setIKRotationWeight(g, 1);
        if (eng::Transform* end = rig ? rig->chain(g).end : nullptr) {
            animator->setIKPosition(g, end->position());
            animator->setIKRotation(g, end->rotation());
        }
    }
    auto pin = [&](G g, eng::GameObject* point) {
        if (!point) return;
        animator->setIKPosition(g, point->transform().position());
        animator->setIKRotation(g, point->transform().rotation());
    };
    pin(G::LeftHand, IKPoints.leftHand);
    // When backing up at 1 or faster only the left hand stays pinned; the right hand and both feet
    // follow the animation.
    if (speed <= -1) return;
    pin(G::RightHand, IKPoints.rightHand);
    pin(G::RightFoot, IKPoints.rightFoot);
    // At 30 or below the left foot keeps its animated pose.
    if (BikeScript->speed > 30) pin(G::LeftFoot, IKPoints.leftFoot);
}

}  // namespace td
