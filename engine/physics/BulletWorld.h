// The Bullet side of the physics layer: the dynamics world, the registries of
// bodies, colliders, joints and wheels, the substep loop and the ray queries.
// Physics-layer sources only (it includes Bullet); game code talks to
// PhysicsWorld and the components.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/BulletMath.h"
#include "engine/physics/ContactTracker.h"
#include "engine/physics/RaycastHit.h"

namespace eng {

class PhysicsWorld;
class RigidBody;
class Collider;
class Joint;
class WheelCollider;

// User index of Bullet collision objects: what the user pointer is.
constexpr int kObjectIsBody = 1;      // RigidBody*
constexpr int kObjectIsCollider = 2;  // Collider* (static collider or trigger)

class BulletWorld {
public:
    explicit BulletWorld(PhysicsWorld& owner);
    ~BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    PhysicsWorld& owner() { return owner_; }
    btDiscreteDynamicsWorld& dynamics() { return *dynamics_; }
    uint64_t nextSerial() { return nextSerial_++; }
    bool inStep() const { return inStep_; }

    // ---- registries (called by the components) ----
    void addBody(RigidBody& rb);
    void removeBody(RigidBody& rb);
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void rebuildCollider(Collider& c);  // a shape setting changed
    void addJoint(Joint& j);
    void removeJoint(Joint& j);
    // Every woken joint, in the world or not, so a destroyed body can be let go of.
    void registerJoint(Joint& j);
    void unregisterJoint(Joint& j);
    void bodyDestroyed(RigidBody& rb);
    void addWheel(WheelCollider& w);
    void removeWheel(WheelCollider& w);
    void rebuildBody(RigidBody& rb);  // compound, mass properties, pose kept
    // Takes a body out of / back into the dynamics world (flag changes).
    void reinsertBody(RigidBody& rb);
    int bodyCount() const { return static_cast<int>(bodies_.size()); }

    // ---- stepping ----
    void setGravity(const Vec3& g);
    void setSolverIterations(int n);
    void refreshFiltering();  // layer collision settings changed
    // Takes in poses set on transforms since the last step (teleports).
    void syncPoses();
    void step(float dt, int substeps);

    // ---- queries ----
    bool raycast(const Vec3& origin, const Vec3& dir, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                 bool hitTriggers, const RigidBody* ignoreBody);

    // Collider standing for a Bullet object and a compound child index.
    static Collider* colliderOf(const btCollisionObject* obj, int childIndex);
    static RigidBody* bodyOf(const btCollisionObject* obj);
    static Vec3 objectVelocity(const btCollisionObject* obj);  // before the current substep

private:
    void attachCollider(Collider& c, const RigidBody* exclude);
    void detachCollider(Collider& c);
    RigidBody* findBodyFor(const Collider& c, const RigidBody* exclude) const;
    void createOwnObject(Collider& c);
    void placeOwnObject(Collider& c);
    void createPendingJoints();
    void dropJointsOf(RigidBody& rb);
    void sortBodies();
    void writeBack();

    PhysicsWorld& owner_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    std::vector<RigidBody*> bodies_;      // parents before children, then registration order
    std::vector<Collider*> colliders_;    // every collider in the world
    std::vector<Collider*> followers_;    // triggers riding on a body
    std::vector<Collider*> statics_;      // colliders with an object of their own and no body
    std::vector<Joint*> joints_;
    std::vector<Joint*> allJoints_;
    std::vector<WheelCollider*> wheels_;
    ContactTracker contacts_;
    uint64_t nextSerial_ = 1;
    bool orderDirty_ = true;
    bool jointsPending_ = false;
    bool inStep_ = false;
};

}  // namespace eng
