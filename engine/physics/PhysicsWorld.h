// The physics system on Bullet. Add one to the World; the components
// (RigidBody, the colliders, the joints, WheelCollider) find it themselves.
//
// Each fixed step of the frame loop (after the fixedUpdate hooks) it
//   1. takes in poses that game code set on transforms (teleports),
//   2. runs `substeps` Bullet substeps of dt / substeps seconds,
//   3. writes body poses back into the transforms,
//   4. delivers trigger and collision enter / stay / exit to the components.
// A time scale of 0 means no fixed steps, so nothing moves.
//
// Contacts, per pair of colliders: enter in the step they first touch, stay in
// every later step they still touch, exit in the step they part, or at once
// when either collider leaves the world (disabled, deactivated, destroyed).
// Each side hears about the other: the collider's own object and, when that
// differs, the object of its rigid body. Deliveries happen after the step, in
// a fixed order, and handlers may deactivate or destroy what they touch.
//
// Which pairs touch at all: never two colliders of one body; triggers when at
// least one side has a rigid body (kinematic ones count); solid pairs when one
// side is a non-kinematic body; and only layers that collide (a body's
// colliders use the layer of the body's object).
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/World.h"

namespace eng {

class BulletWorld;
class RigidBody;
class Collider;
class Joint;
class WheelCollider;

class PhysicsWorld : public System {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    Vec3 gravity() const { return gravity_; }
    void setGravity(const Vec3& g);  // m/s^2, default (0, -9.81, 0)
    int substeps() const { return substeps_; }
    void setSubsteps(int n);  // Bullet substeps per fixed step, 1..16, default 4
    int solverIterations() const { return solverIterations_; }
    void setSolverIterations(int n);  // constraint solver iterations, 1..200, default 20

    // Whether colliders on layers a and b touch each other. Default: all do.
    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool layersCollide(int a, int b) const;

    // Closest hit along dir (need not be unit length) within maxDistance m.
    // Colliders containing the origin are not hit; triggers only with hitTriggers.
    bool raycast(const Vec3& origin, const Vec3& dir, RaycastHit& hit, float maxDistance = INFINITY,
                 uint32_t layerMask = kDefaultRaycastLayers, bool hitTriggers = false);
    // The same, also skipping every collider of `ignoreBody` (wheel colliders).
    bool raycastIgnoring(const Vec3& origin, const Vec3& dir, RaycastHit& hit, float maxDistance,
                         uint32_t layerMask, bool hitTriggers, const RigidBody* ignoreBody);

    // ---- System hooks ----
    void fixedStep(World& world, float dt) override;
    void objectDestroyed(GameObject& obj) override;

    // Number of fixed steps taken.
    uint64_t stepCount() const { return stepCount_; }
    // Wall-clock seconds spent stepping since the start (frame statistics).
    double stepSeconds() const { return stepSeconds_; }
    int bodyCount() const;
    BulletWorld& bullet() { return *bw_; }

private:
    Vec3 gravity_{0, -9.81f, 0};    // m/s^2, default (0, -9.81, 0)
    int substeps_ = 4;              // Bullet substeps per fixed step, default 4 (0.005 s at 0.02 s)
    int solverIterations_ = 20;     // constraint solver iterations per substep, default 20
    uint32_t layerCollisionMask_[32];  // bit b of entry a: layers a and b collide; default all
    uint64_t stepCount_ = 0;
    double stepSeconds_ = 0;        // s of wall-clock time in fixed steps since the start
    bool badRayReported_ = false;   // the first ray cast with invalid numbers was logged; later ones are not
    std::unique_ptr<BulletWorld> bw_;
};

}  // namespace eng
