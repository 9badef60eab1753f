/*
 * Holds the simulation settings and passes the work to a BulletWorld. Setters check their input,
 * keep a copy for the getters and, except for the substep count, tell Bullet at once. fixedStep
 * hands over the substep count with each step and adds up the time spent; ray casts are checked
 * for bad numbers first.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/BulletWorld.h"

namespace eng {

namespace {
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

PhysicsWorld::PhysicsWorld() {
    std::fill(std::begin(layerCollisionMask_), std::end(layerCollisionMask_), 0xFFFFFFFFu);
    bw_ = std::make_unique<BulletWorld>(*this);
}

// Defined here because the header only forward-declares BulletWorld, and deleting it needs the
// full type.
PhysicsWorld::~PhysicsWorld() { bw_.reset(); }

void PhysicsWorld::setGravity(const Vec3& g) {
    if (!finite(g)) {
        Log::error("physics: invalid gravity ignored");
        return;
    }
    gravity_ = g;
    bw_->setGravity(g);
}

void PhysicsWorld::setSubsteps(int n) {
    if (n < 1 || n > 16) {
        Log::error("physics: substeps " + std::to_string(n) + " out of 1..16, clamped");
        n = std::clamp(n, 1, 16);
    }
    substeps_ = n;
}

void PhysicsWorld::setSolverIterations(int n) {
    if (n < 1 || n > 200) {
        Log::error("physics: solver iterations " + std::to_string(n) + " out of 1..200, clamped");
        n = std::clamp(n, 1, 200);
    }
    solverIterations_ = n;
    bw_->setSolverIterations(n);
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::error("physics: layer collision setting for invalid layers " + std::to_string(a) + ", " +
                   std::to_string(b) + " ignored");
        return;
    }
    // Writes one direction of the pair; calling it both ways keeps the table symmetric. Layers 3
    // and 5 touch bit 5 of entry 3 and bit 3 of entry 5.
    auto set = [&](int x, int y) {
        if (ignore)
            layerCollisionMask_[x] &= ~(1u << y);
        else
            layerCollisionMask_[x] |= 1u << y;
    };
    set(a, b);
    set(b, a);
    bw_->refreshFiltering();
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    // Layer numbers wrap here instead of being rejected: 33 reads as 1.
    return ((layerCollisionMask_[a & 31] >> (b & 31)) & 1u) != 0;
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& dir, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, bool hitTriggers) {
    return raycastIgnoring(origin, dir, hit, maxDistance, layerMask, hitTriggers, nullptr);
}

bool PhysicsWorld::raycastIgnoring(const Vec3& origin, const Vec3& dir, RaycastHit& hit, float maxDistance,
                                   uint32_t layerMask, bool hitTriggers, const RigidBody* ignoreBody) {
    // An infinite maxDistance is allowed and only NaN is refused. A refused ray also resets hit,
    // so no earlier result remains in it.
    if (!finite(origin) || !finite(dir) || std::isnan(maxDistance)) {
        if (!badRayReported_) Log::error("physics: ray cast with invalid numbers ignored");
        badRayReported_ = true;
        hit = RaycastHit{};
        return false;
    }
    return bw_->raycast(origin, dir, hit, maxDistance, layerMask, hitTriggers, ignoreBody);
}

void PhysicsWorld::fixedStep(World&, float dt) {
    // Written this way round so that a NaN dt is refused too; such calls do not count as steps.
    if (!(dt > 0)) return;
    ++stepCount_;
    auto t0 = std::chrono::steady_clock::now();
    bw_->step(dt, substeps_);
    stepSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void PhysicsWorld::objectDestroyed(GameObject&) {
    // Components leave the world in their onDisable; nothing is left to free here.
}

int PhysicsWorld::bodyCount() const { return bw_->bodyCount(); }

}  // namespace eng
