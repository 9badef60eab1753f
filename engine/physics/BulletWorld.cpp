/*
 * Mirrors the engine's physics components in a Bullet world and steps it. A solid collider under a
 * body becomes a child of that body's shape; triggers and colliders without a body get a collision
 * object of their own. Each Bullet object carries a user index and pointer that lead back to its
 * component. step() first pushes transforms changed by the game into Bullet, then runs the
 * substeps, copies the poses back and last dispatches the contacts. Transform versions tell the
 * game's moves from those the step itself wrote.
 */
#include "engine/physics/BulletWorld.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/GameObject.h"

namespace eng {

Quat quatFromAxes(const Vec3& x, const Vec3& y, const Vec3& z) {
    // The constructor takes its values row by row, so listing x.x, y.x, z.x first puts each axis
    // in a column.
    btMatrix3x3 m(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    btQuaternion q;
    m.getRotation(q);
    return toEng(q).normalized();
}

namespace {

struct ObjectInfo {
    const RigidBody* body = nullptr;
    bool trigger = false;
    bool dynamic = false;
    int layer = 0;
};

// The user index says which type the user pointer has, so it must be tested before the cast. A
// body reports the layer of its own object, not those of its child colliders, and an object with
// neither index keeps the defaults.
ObjectInfo infoOf(const btCollisionObject* o) {
    ObjectInfo i;
    if (o->getUserIndex() == kObjectIsBody) {
        auto* rb = static_cast<const RigidBody*>(o->getUserPointer());
        i.body = rb;
        i.dynamic = !rb->isKinematic();
        i.layer = rb->gameObject().layer();
    } else if (o->getUserIndex() == kObjectIsCollider) {
        auto* c = static_cast<const Collider*>(o->getUserPointer());
        i.body = c->attachedRigidbody();
        i.trigger = c->isTrigger();
        i.layer = c->gameObject().layer();
    }
    return i;
}

// Which pairs the broadphase passes on: never two parts of one body; triggers
// when a body takes part; solid pairs when one side is dynamic; and only
// layers that collide.
class LayerFilter : public btOverlapFilterCallback {
public:
    explicit LayerFilter(PhysicsWorld& w) : world_(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        ObjectInfo a = infoOf(o0), b = infoOf(o1);
        // The null test matters: two statics both have no body and would otherwise count as parts
        // of one.
        if (a.body && a.body == b.body) return false;
        if (!world_.layersCollide(a.layer, b.layer)) return false;
        if (a.trigger || b.trigger) return a.body || b.body;
        // Pairs of kinematic bodies, and a kinematic body against a static, end here as false.
        return a.dynamic || b.dynamic;
    }

private:
    PhysicsWorld& world_;
};

constexpr float kNoInertia = 1e-12f;  // 1/(kg*m^2): an inverse inertia this small is none

// Inverse inertia of an object about a world axis (0 for statics and kinematics).
float spinInertia(const btCollisionObject* o, const btVector3& axis) {
    const btRigidBody* b = btRigidBody::upcast(o);
    return b ? axis.dot(b->getInvInertiaTensorWorld() * axis) : 0.0f;
}

// Combines the two colliders' materials the way the game expects (averages),
// per compound child.
bool combineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                      const btCollisionObjectWrapper* w1, int, int index1) {
    // Frictions 0.6 and 1.0 combine to 0.8. Rolling friction takes the larger value instead, so
    // one rolling surface is enough. A side without a collider counts as the default material.
    const Collider* c0 = BulletWorld::colliderOf(w0->getCollisionObject(), index0);
    const Collider* c1 = BulletWorld::colliderOf(w1->getCollisionObject(), index1);
    PhysicMaterial m0 = c0 ? c0->material() : PhysicMaterial{};
    PhysicMaterial m1 = c1 ? c1->material() : PhysicMaterial{};
    cp.m_combinedFriction = 0.5f * (m0.friction + m1.friction);
    cp.m_combinedRestitution = 0.5f * (m0.bounciness + m1.bounciness);
    cp.m_combinedRollingFriction = std::max(m0.rollingFriction, m1.rollingFriction);
    // With rolling friction Bullet also solves a spin about the contact normal;
    // if neither side may turn about it (rotation freezes, statics) that would
    // divide by a zero inertia, so such a contact rolls without resistance.
    if (cp.m_combinedRollingFriction > 0 &&
        spinInertia(w0->getCollisionObject(), cp.m_normalWorldOnB) +
                spinInertia(w1->getCollisionObject(), cp.m_normalWorldOnB) < kNoInertia)
        cp.m_combinedRollingFriction = 0;
    return true;
}

constexpr int kContactPoolSize = 512;  // contact manifolds and collision algorithms kept ready

int collisionFlagsFor(bool trigger) {
    // Bullet calls gContactAddedCallback only for contacts where an object has this flag; without
    // it combineMaterials() would not run. The trigger flag below keeps contacts reported but
    // without any push.
    int f = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (trigger) f |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    return f;
}

}  // namespace

BulletWorld::BulletWorld(PhysicsWorld& owner) : owner_(owner) {
    // Bullet's default pools hold 4096 contact manifolds and 4096 collision
    // algorithms (4.4 MB). Our scenes touch a few hundred pairs at most; past
    // the pool Bullet takes memory from the heap, which the allocation
    // benchmarks would show.
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = kContactPoolSize;
    info.m_defaultMaxCollisionAlgorithmPoolSize = kContactPoolSize;
    // Each object is given raw pointers to ones made before it, so this order is fixed.
    config_ = std::make_unique<btDefaultCollisionConfiguration>(info);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                         config_.get());
    filter_ = std::make_unique<LayerFilter>(owner);
    dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
    dynamics_->getSolverInfo().m_numIterations = owner.solverIterations();
    dynamics_->getSolverInfo().m_splitImpulse = 1;
    // Push overlapping shapes apart without adding velocity (no truck thrown
    // out of the ground after a teleport or a deep landing). Bullet gives the
    // split push to overlaps deeper than this distance; the last 2 cm are
    // pushed out by velocity as ordinary contacts are, so wheels keep in step
    // with their joints (splitting those too bends the steering by 5 deg).
    dynamics_->getSolverInfo().m_splitImpulsePenetrationThreshold = -0.02f;
    dynamics_->setGravity(toBt(owner.gravity()));
    // This callback is a Bullet global shared by every world in the process. That works because
    // combineMaterials() reads only the objects it is handed.
    gContactAddedCallback = combineMaterials;

}

// Each remove call erases its own entry from the list, which is what ends these loops. Joints go
// first, while the bodies they tie together still exist.
BulletWorld::~BulletWorld() {
    // Components normally leave before the system goes; anything left is
    // detached so the components do not touch a dead world.
    while (!joints_.empty()) removeJoint(*joints_.back());
    while (!wheels_.empty()) removeWheel(*wheels_.back());
    while (!colliders_.empty()) removeCollider(*colliders_.back());
    while (!bodies_.empty()) removeBody(*bodies_.back());
    // allJoints_ also holds joints that are not in the world, so their back pointers need clearing
    // separately.
    for (Joint* j : allJoints_) j->registry_ = nullptr;
}

// ---------------------------------------------------------------- lookups

Collider* BulletWorld::colliderOf(const btCollisionObject* obj, int childIndex) {
    if (!obj) return nullptr;
    if (obj->getUserIndex() == kObjectIsCollider) return static_cast<Collider*>(obj->getUserPointer());
    if (obj->getUserIndex() == kObjectIsBody) {
        auto* rb = static_cast<RigidBody*>(obj->getUserPointer());
        if (rb->children_.empty()) return nullptr;
        // children_ must keep the order of the compound's child shapes, since Bullet's child index
        // is used on it directly. An index out of range, such as -1, falls back to the first
        // child.
        if (childIndex < 0 || childIndex >= static_cast<int>(rb->children_.size())) childIndex = 0;
        return rb->children_[static_cast<size_t>(childIndex)];
    }
    return nullptr;
}

RigidBody* BulletWorld::bodyOf(const btCollisionObject* obj) {
    if (!obj) return nullptr;
    if (obj->getUserIndex() == kObjectIsBody) return static_cast<RigidBody*>(obj->getUserPointer());
    if (obj->getUserIndex() == kObjectIsCollider) return static_cast<Collider*>(obj->getUserPointer())->body_;
    return nullptr;
}

Vec3 BulletWorld::objectVelocity(const btCollisionObject* obj) {
    RigidBody* rb = bodyOf(obj);
    return rb ? rb->preStepVelocity_ : Vec3{};
}

// Walks from the collider's own object towards the root, so the nearest body wins. `exclude` lets
// removeBody() pass over the body that is leaving.
RigidBody* BulletWorld::findBodyFor(const Collider& c, const RigidBody* exclude) const {
    for (const GameObject* o = &c.gameObject(); o; o = o->parentObject()) {
        for (auto& comp : o->components()) {
            auto* rb = dynamic_cast<RigidBody*>(comp.get());
            if (rb && rb != exclude && rb->inWorld()) return rb;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- bodies

void BulletWorld::addBody(RigidBody& rb) {
    rb.world_ = &owner_;
    rb.serial_ = nextSerial();
    rb.depth_ = 0;
    // Counts the ancestors, 0 for a root object; sortBodies() uses it to put parents before
    // children.
    for (const GameObject* o = rb.gameObject().parentObject(); o; o = o->parentObject()) ++rb.depth_;
    rebuildBody(rb);  // creates the Bullet body
    bodies_.push_back(&rb);
    orderDirty_ = true;
    // Colliders below that were static (or on a farther body) move onto this body.
    std::vector<Collider*> adopt;
    // Only colliders whose nearest body is now this one move; those with a closer body keep it.
    for (Collider* c : colliders_)
        if (c->body_ != &rb && findBodyFor(*c, nullptr) == &rb) adopt.push_back(c);
    for (Collider* c : adopt) {
        detachCollider(*c);
        attachCollider(*c, nullptr);
    }
    // A joint may have been waiting for this body, so the next createPendingJoints() tries again.
    jointsPending_ = true;
}

void BulletWorld::removeBody(RigidBody& rb) {
    // Joints come off while the Bullet body still exists, and the velocities are then saved in the
    // component before the body is destroyed.
    dropJointsOf(rb);
    if (rb.body_) {
        rb.velocity_ = toEng(rb.body_->getLinearVelocity());
        rb.angularVelocity_ = toEng(rb.body_->getAngularVelocity());
    }
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &rb), bodies_.end());
    std::vector<Collider*> orphans;
    for (Collider* c : colliders_)
        if (c->body_ == &rb) orphans.push_back(c);
    rb.destroyBody(*this);  // the compound goes first, so no rebuild per collider
    rb.children_.clear();
    for (Collider* c : orphans) {
        // With the index at -1, detachCollider() skips its rebuild step, which would otherwise
        // rebuild the body being removed.
        c->childIndex_ = -1;
        detachCollider(*c);
    }
    // Orphans go to the next body up, or become static.
    for (Collider* c : orphans) attachCollider(*c, &rb);
    rb.world_ = nullptr;
}

void BulletWorld::rebuildBody(RigidBody& rb) { rb.rebuild(*this); }

void BulletWorld::reinsertBody(RigidBody& rb) {
    if (!rb.body_) return;
    // The body is out of the world while its mass changes, because Bullet sorts bodies into static
    // and moving ones when they are added. The wide filter values leave the choice of pairs to
    // LayerFilter.
    dynamics_->removeRigidBody(rb.body_);
    rb.applyMassProperties();
    dynamics_->addRigidBody(rb.body_, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void BulletWorld::sortBodies() {
    std::stable_sort(bodies_.begin(), bodies_.end(), [](const RigidBody* a, const RigidBody* b) {
        // Parents come first because writing a parent's transform also moves its children; a child
        // body written later then gets its own pose. Bodies of equal depth keep the order in which
        // they were added.
        if (a->depth_ != b->depth_) return a->depth_ < b->depth_;
        return a->serial_ < b->serial_;
    });
    orderDirty_ = false;
}

// ---------------------------------------------------------------- colliders

void BulletWorld::addCollider(Collider& c) {
    c.world_ = &owner_;
    c.serial_ = nextSerial();
    c.inWorld_ = true;
    colliders_.push_back(&c);
    attachCollider(c, nullptr);
}

void BulletWorld::removeCollider(Collider& c) {
    if (!c.inWorld_) return;
    // Contacts are told while the collider still has its body and shape.
    contacts_.colliderRemoved(c);
    detachCollider(c);
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &c), colliders_.end());
    c.inWorld_ = false;
    c.world_ = nullptr;
}

void BulletWorld::rebuildCollider(Collider& c) {
    if (!c.inWorld_) return;
    detachCollider(c);
    attachCollider(c, nullptr);
}

// Ends in one of three ways: no shape, a child of the nearest body, or an object of its own. body_
// is set even when no shape results, so a shapeless collider still knows its body.
void BulletWorld::attachCollider(Collider& c, const RigidBody* exclude) {
    RigidBody* rb = findBodyFor(c, exclude);
    c.body_ = rb;
    c.childIndex_ = -1;
    Vec3 scale = c.transform().lossyScale();
    c.shape_ = c.createShape(scale);
    if (!c.shape_) return;  // shapeless (wheel) or unusable settings
    if (rb && !c.isTrigger()) {
        if (!c.movable() && !rb->isKinematic()) {
            Log::error("physics: triangle mesh collider on moving body '" + rb->gameObject().name() +
                       "' is left out (meshes cannot move)");
            // The shape is deleted before the data it may still point into; detachCollider() keeps
            // the same order.
            delete c.shape_;
            c.shape_ = nullptr;
            c.releaseShapeData();
            return;
        }
        rb->children_.push_back(&c);
        rebuildBody(*rb);
        return;
    }
    createOwnObject(c);
}

// Works from any state, since each part is undone only if it is there.
void BulletWorld::detachCollider(Collider& c) {
    if (c.object_) {
        dynamics_->removeCollisionObject(c.object_);
        delete c.object_;
        c.object_ = nullptr;
        followers_.erase(std::remove(followers_.begin(), followers_.end(), &c), followers_.end());
        statics_.erase(std::remove(statics_.begin(), statics_.end(), &c), statics_.end());
    }
    // The body is rebuilt without this collider before the shape is deleted below; otherwise its
    // compound would keep a pointer to freed memory.
    if (c.body_ && c.childIndex_ >= 0) {
        auto& ch = c.body_->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), &c), ch.end());
        c.childIndex_ = -1;
        rebuildBody(*c.body_);
    }
    if (c.shape_) {
        delete c.shape_;
        c.shape_ = nullptr;
        c.releaseShapeData();
    }
    c.body_ = nullptr;
}

void BulletWorld::createOwnObject(Collider& c) {
    auto* obj = new btCollisionObject();
    obj->setCollisionShape(c.shape_);
    obj->setUserPointer(&c);
    obj->setUserIndex(kObjectIsCollider);
    obj->setCollisionFlags(obj->getCollisionFlags() | collisionFlagsFor(c.isTrigger()));
    obj->setFriction(c.material().friction);
    obj->setRestitution(c.material().bounciness);
    // Bullet skips pairs in which neither side is active, so a sleeping trigger would lose a body
    // that has come to rest inside it.
    if (c.isTrigger()) obj->setActivationState(DISABLE_DEACTIVATION);
    c.object_ = obj;
    // A collider that gets here with a body is a trigger, as solid ones became children. Followers
    // are placed again in each substep, statics only when their transform changes.
    if (c.body_)
        followers_.push_back(&c);
    else
        statics_.push_back(&c);
    // The pose is set before the object is added, so the broadphase starts with the right bounds.
    placeOwnObject(c);
    dynamics_->addCollisionObject(obj, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

// Pose of a collider's own object: from its transform, or riding on its body.
void BulletWorld::placeOwnObject(Collider& c) {
    Transform& t = c.transform();
    Vec3 centre = scale(t.lossyScale(), c.shapeCenter());
    Quat rot = t.rotation();
    Vec3 pos = t.position() + rot * centre;
    if (c.body_) {  // kept relative to the body's object, so centre-of-mass moves do not shift it
        Transform& bt = c.body_->transform();
        Quat bodyRot = bt.rotation();
        // Stores the pose in the body's frame: with an unturned body at x = 10 and the collider's
        // centre at x = 12, followPos_ is 2 along x. step() applies it to wherever the body has
        // moved.
        c.followRot_ = (bodyRot.inverse() * rot).normalized();
        c.followPos_ = bodyRot.inverse() * (pos - bt.position());
    }
    c.object_->setWorldTransform(toBt(pos, rot));
    c.poseVersion_ = t.hierarchyVersion();
}

// ---------------------------------------------------------------- joints, wheels

void BulletWorld::addJoint(Joint& j) {
    j.world_ = &owner_;
    j.serial_ = nextSerial();
    joints_.push_back(&j);
    // The joint is tried at once; if it cannot be created yet, it stays in joints_ and is tried
    // again later.
    jointsPending_ = true;
    createPendingJoints();
}

void BulletWorld::removeJoint(Joint& j) {
    j.destroy(*this);
    joints_.erase(std::remove(joints_.begin(), joints_.end(), &j), joints_.end());
    j.world_ = nullptr;
}

void BulletWorld::createPendingJoints() {
    if (!jointsPending_) return;
    // Cleared before the loop so that a joint which fails again can set it for the next try.
    jointsPending_ = false;
    for (Joint* j : joints_)
        if (!j->inWorld() && !j->create(*this)) jointsPending_ = true;
}

void BulletWorld::dropJointsOf(RigidBody& rb) {
    for (Joint* j : joints_) {
        if (!j->inWorld()) continue;
        if (j->ownBody_ == &rb || j->boundConnected_ == &rb) {
            // The joint leaves Bullet but stays in joints_, so it is created again when its bodies
            // allow.
            j->destroy(*this);
            jointsPending_ = true;
        }
    }
}

void BulletWorld::registerJoint(Joint& j) {
    j.registry_ = this;
    allJoints_.push_back(&j);
}

void BulletWorld::unregisterJoint(Joint& j) {
    allJoints_.erase(std::remove(allJoints_.begin(), allJoints_.end(), &j), allJoints_.end());
    j.registry_ = nullptr;
}

void BulletWorld::bodyDestroyed(RigidBody& rb) {
    // Goes through allJoints_, not joints_, because a joint outside the world can also hold a
    // pointer to this body. connectedLost_ records that there was a body, which the cleared
    // pointer no longer shows.
    for (Joint* j : allJoints_) {
        if (j->connectedBody_ != &rb) continue;
        if (j->inWorld()) j->destroy(*this);
        j->connectedBody_ = nullptr;
        j->connectedLost_ = true;
        if (!j->gameObject().isDestroyed())  // whole trucks going is not news
            Log::info("physics: joint on '" + j->gameObject().name() + "' lost its connected body '" +
                  rb.gameObject().name() + "'");
    }
}

void BulletWorld::addWheel(WheelCollider& w) { wheels_.push_back(&w); }

void BulletWorld::removeWheel(WheelCollider& w) {
    wheels_.erase(std::remove(wheels_.begin(), wheels_.end(), &w), wheels_.end());
}

// ---------------------------------------------------------------- stepping

void BulletWorld::setGravity(const Vec3& g) {
    dynamics_->setGravity(toBt(g));
    // Bullet's own call passes over sleeping bodies, so each body that uses gravity is set here as
    // well.
    for (RigidBody* rb : bodies_)
        if (rb->body_ && rb->useGravity_) rb->body_->setGravity(toBt(g));
}

void BulletWorld::setSolverIterations(int n) { dynamics_->getSolverInfo().m_numIterations = n; }

void BulletWorld::refreshFiltering() {
    btCollisionObjectArray& objs = dynamics_->getCollisionObjectArray();
    // LayerFilter is asked when a pair forms, so pairs that already exist must be dropped and
    // found anew for changed layers to count.
    for (int i = 0; i < objs.size(); ++i) dynamics_->refreshBroadphaseProxy(objs[i]);
}

void BulletWorld::syncPoses() {
    if (orderDirty_) sortBodies();
    createPendingJoints();
    for (RigidBody* rb : bodies_) {
        Transform& t = rb->transform();
        uint64_t hv = t.hierarchyVersion();
        bool rebuild = false;
        for (Collider* c : rb->children_)
            if (c->transform().hierarchyVersion() - hv != c->poseVersion_) rebuild = true;
        if (rebuild) rb->refreshChildPoses(*this);
        // A version other than the stored one means the transform was changed from outside the
        // step, since writeBack() stores the version after its own writes.
        if (hv != rb->syncedVersion_) {
            rb->writePoseToBody(t.position(), t.rotation(), true);
            rb->syncedVersion_ = hv;
        }
    }
    for (Collider* c : statics_) {
        if (c->transform().hierarchyVersion() != c->poseVersion_) {
            placeOwnObject(*c);
            dynamics_->updateSingleAabb(c->object_);
        }
    }
}

void BulletWorld::step(float dt, int substeps) {
    if (dt <= 0) return;
    syncPoses();
    inStep_ = true;
    // `substeps` must be at least 1. A dt of 0.02 s in 4 substeps gives 0.005 s each.
    const float h = dt / static_cast<float>(substeps);
    contacts_.beginStep();
    for (int i = 0; i < substeps; ++i) {
        for (RigidBody* rb : bodies_) rb->preSubstep(h, i, substeps);
        for (Collider* c : followers_) {
            const btTransform& bt = c->body_->body_->getWorldTransform();
            // Bullet places a body at its centre of mass; taking off the turned com_ gives the
            // object's origin, to which the follow pose is relative.
            btTransform origin(bt.getBasis(), bt.getOrigin() - bt.getBasis() * toBt(c->body_->com_));
            c->object_->setWorldTransform(origin * toBt(c->followPos_, c->followRot_));
        }
        for (Joint* j : joints_) {
            if (!j->inWorld()) continue;
            j->refreshFrames();
            j->preSubstep(h);
        }
        for (RigidBody* rb : bodies_) rb->groundedWheels_ = 0;
        // Every wheel probes before any applies force, so the forces see complete results, and
        // none is probed after another wheel has already pushed.
        for (WheelCollider* w : wheels_) w->probe(*this);
        for (WheelCollider* w : wheels_) w->applyForces(h);
        // With 0 as the maximum of internal substeps, Bullet takes exactly one step of length h
        // and does not interpolate.
        dynamics_->stepSimulation(h, 0, h);
        for (RigidBody* rb : bodies_) rb->postSubstep(h);
        contacts_.gather(*dispatcher_, i);
    }
    // Cleared only after the last substep, so what was accumulated stays available to all of them.
    for (RigidBody* rb : bodies_) rb->clearAccumulators();
    writeBack();
    // Contacts are dispatched after the poses are written and the flag is down, so handlers see
    // final transforms and their ray casts sync again.
    inStep_ = false;
    contacts_.finishAndDispatch();
}

void BulletWorld::writeBack() {
    for (RigidBody* rb : bodies_) {
        if (!rb->body_) continue;
        const btTransform& t = rb->body_->getWorldTransform();
        Quat rot = rotationOf(t);
        // Undoes the centre-of-mass offset: Bullet's origin at height 1.5 with com_ 0.5 up and no
        // rotation puts the object at 1.0.
        Vec3 pos = toEng(t.getOrigin()) - rot * rb->com_;
        rb->transform().setPositionAndRotation(pos, rot);
    }
    // A second pass, because writing one body's transform can change the version of another below
    // it.
    for (RigidBody* rb : bodies_) rb->syncedVersion_ = rb->transform().hierarchyVersion();
}

// ---------------------------------------------------------------- ray casts

namespace {

bool containsPoint(const btCollisionShape* shape, const btTransform& xf, const btVector3& p) {
    // Only convex shapes are tested for an inside; a ray that starts within a mesh can still hit
    // it.
    if (!shape->isConvex()) return false;
    btGjkEpaSolver2::sResults res;
    btScalar d = btGjkEpaSolver2::SignedDistance(p, 0, static_cast<const btConvexShape*>(shape), xf, res);
    return d < 0;
}

struct ClosestRay : public btCollisionWorld::RayResultCallback {
    btVector3 from, to;
    uint32_t mask = 0;
    bool triggers = false;
    const RigidBody* ignore = nullptr;
    Collider* collider = nullptr;
    btVector3 normal, point;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kObjectIsCollider) {
            auto* c = static_cast<const Collider*>(o->getUserPointer());
            if (c->isTrigger() && !triggers) return false;
            if (ignore && c->attachedRigidbody() == ignore) return false;
            return (c->gameObject().layerBit() & mask) != 0;
        }
        // The layer mask is not tested here, because the colliders of one body may lie on
        // different layers; addSingleResult() tests the child that was hit.
        if (o->getUserIndex() == kObjectIsBody) return static_cast<const RigidBody*>(o->getUserPointer()) != ignore;
        return false;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* o = r.m_collisionObject;
        // For a compound, Bullet puts the child's index in m_triangleIndex. For other objects it
        // may be a real triangle number, so 0 is passed on instead.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        Collider* c = BulletWorld::colliderOf(o, o->getUserIndex() == kObjectIsBody ? child : 0);
        // Returning the closest fraction unchanged rejects the hit and lets the ray go on to what
        // lies behind.
        if (!c || (c->gameObject().layerBit() & mask) == 0) return m_closestHitFraction;
        // A collider around the origin is not hit.
        btTransform xf = o->getWorldTransform();
        const btCollisionShape* shape = o->getCollisionShape();
        if (o->getUserIndex() == kObjectIsBody && shape->isCompound()) {
            auto* comp = static_cast<const btCompoundShape*>(shape);
            if (child >= 0 && child < comp->getNumChildShapes()) {
                // The child's own transform is needed, or the inside test would look for the shape
                // at the body's centre.
                xf = xf * comp->getChildTransform(child);
                shape = comp->getChildShape(child);
            }
        }
        if (containsPoint(shape, xf, from)) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = o;
        collider = c;
        normal = normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        point = from.lerp(to, r.m_hitFraction);
        return r.m_hitFraction;
    }
};

}  // namespace

bool BulletWorld::raycast(const Vec3& origin, const Vec3& dir, RaycastHit& hit, float maxDistance,
                          uint32_t layerMask, bool hitTriggers, const RigidBody* ignoreBody) {
    hit = RaycastHit{};
    Vec3 d = dir.normalized();
    // A direction without length gives no ray, and the negated comparison turns away NaN along
    // with zero and negative distances.
    if (d.sqrLength() == 0 || !(maxDistance > 0)) return false;
    // During a step Bullet's poses are ahead of the transforms, so syncing waits until they have
    // been written back.
    if (!inStep_) syncPoses();
    // The cap keeps the end point finite when the caller passes an infinite distance.
    float len = std::min(maxDistance, 1.0e5f);
    ClosestRay cb;
    cb.from = toBt(origin);
    cb.to = toBt(origin + d * len);
    cb.mask = layerMask;
    cb.triggers = hitTriggers;
    cb.ignore = ignoreBody;
    // Bullet's default ray test against convex shapes is off by up to 2 cm; the
    // wheel suspensions stand on these distances.
    cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    dynamics_->rayTest(cb.from, cb.to, cb);
    if (!cb.collider) return false;
    hit.collider = cb.collider;
    hit.rigidbody = cb.collider->attachedRigidbody();
    hit.point = toEng(cb.point);
    hit.normal = toEng(cb.normal).normalized();
    // The fraction is of the capped length: 0.25 on a 40 m ray is 10 m.
    hit.distance = cb.m_closestHitFraction * len;
    return true;
}

}  // namespace eng
