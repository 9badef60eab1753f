/*
 * Drives one Bullet body from a component. rebuild and refreshChildPoses merge the child colliders
 * into one shape with mass, centre of mass and inertia; applyMassProperties and
 * applyConstraintsNow put the settings on the body. Bullet places a body's origin at its centre of
 * mass, so poses are converted by rot * com_ in both directions. Forces and kinematic targets
 * gather in accumulators, which preSubstep applies and clearAccumulators empties, while
 * postSubstep limits and repairs the result. Without a body, setters keep their values for a later
 * rebuild.
 */
#include "engine/physics/RigidBody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {

namespace {

// Shared by all bodies without colliders, so a body must never delete it; destroyBody only deletes
// the compound.
btEmptyShape& emptyShape() {
    static btEmptyShape shape;
    return shape;
}

float nonNegative(float v, const char* what) {
    if (std::isfinite(v) && v >= 0) return v;
    Log::error(std::string("physics: invalid ") + what + ", using 0");
    return 0;
}

}  // namespace

// The velocities come from the getters, so a copy of a simulated body starts with its live
// velocity and not with the last value set. The Bullet body and compound are not copied.
RigidBody::RigidBody(const RigidBody& o)
    : ComponentT<RigidBody>(o),
      mass_(o.mass_),
      drag_(o.drag_),
      angularDrag_(o.angularDrag_),
      useGravity_(o.useGravity_),
      kinematic_(o.kinematic_),
      maxAngularVelocity_(o.maxAngularVelocity_),
      constraints_(o.constraints_),
      comSet_(o.comSet_),
      com_(o.com_),
      velocity_(o.velocity()),
      angularVelocity_(o.angularVelocity()) {}

RigidBody::~RigidBody() {
    if (world_) world_->bullet().removeBody(*this);
}

void RigidBody::onEnable() {
    PhysicsWorld* pw = world().findSystem<PhysicsWorld>();
    if (!pw) {
        Log::error("physics: no physics system, rigid body on '" + gameObject().name() + "' is not simulated");
        return;
    }
    pw->bullet().addBody(*this);
}

void RigidBody::onDisable() {
    if (world_) world_->bullet().removeBody(*this);
}

void RigidBody::onDestroy() {
    if (PhysicsWorld* pw = world().findSystem<PhysicsWorld>()) pw->bullet().bodyDestroyed(*this);
}

// ---------------------------------------------------------------- building

void RigidBody::measureChildren(const Vec3& pos, const Quat& rot) {
    // Fills childMass_ in the order of children_; rebuild and refreshChildPoses index both lists
    // together. Positions and rotations are relative to the given body pose, not to the centre of
    // mass.
    childMass_.clear();
    float total = 0;
    Quat inv = rot.inverse();
    for (Collider* c : children_) {
        Transform& t = c->transform();
        Vec3 s = t.lossyScale();
        Quat cr = t.rotation();
        ChildMass m;
        m.relPos = inv * (t.position() + cr * scale(s, c->shapeCenter()) - pos);
        m.relRot = (inv * cr).normalized();
        // Holds the plain volume until the loop below turns it into a share of the total.
        m.fraction = std::max(c->volume(s), 0.0f);
        m.unitInertia = c->unitInertia(s);
        total += m.fraction;
        childMass_.push_back(m);
    }
    // Volumes 1 and 3 give shares 0.25 and 0.75. If no child has volume, as with meshes alone, the
    // children share equally, which also avoids dividing by zero.
    for (auto& m : childMass_)
        m.fraction = total > 0 ? m.fraction / total : 1.0f / static_cast<float>(childMass_.size());
    autoCom_ = Vec3{};
    for (auto& m : childMass_) autoCom_ += m.relPos * m.fraction;
    // A centre set by hand survives new measurements; autoCom_ is still kept up to date for
    // resetCenterOfMass.
    if (!comSet_) com_ = autoCom_;
}

void RigidBody::computeInertia() {
    if (childMass_.empty()) {
        float i = 0.1f * mass_;  // a solid ball of 0.5 m radius
        inertia_ = {i, i, i};
        return;
    }
    // Adds up the children's inertia about com_, in the body's axes, so childMass_ and com_ must
    // be current before this runs.
    btMatrix3x3 sum(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (auto& m : childMass_) {
        float mi = mass_ * m.fraction;
        btMatrix3x3 r(toBt(m.relRot));
        btMatrix3x3 d = btMatrix3x3::getIdentity();
        d[0][0] = m.unitInertia.x * mi;
        d[1][1] = m.unitInertia.y * mi;
        d[2][2] = m.unitInertia.z * mi;
        // Turns the child's diagonal inertia from its own axes into the body's.
        btMatrix3x3 local = r * d * r.transpose();
        Vec3 o = m.relPos - com_;
        float oo = dot(o, o);
        // Parallel axis theorem: a 2 kg child 1 m out along x adds nothing about x and 2 kg m^2
        // about y and z.
        btMatrix3x3 shift(oo - o.x * o.x, -o.x * o.y, -o.x * o.z, -o.y * o.x, oo - o.y * o.y, -o.y * o.z,
                          -o.z * o.x, -o.z * o.y, oo - o.z * o.z);
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) sum[a][b] += local[a][b] + shift[a][b] * mi;
    }
    // Bullet takes a diagonal inertia, so only the diagonal of the sum is used. The floor keeps it
    // above zero, because applyConstraintsNow divides by it.
    const float floor = 1e-4f * mass_;
    inertia_ = {std::max(sum[0][0], floor), std::max(sum[1][1], floor), std::max(sum[2][2], floor)};
}

void RigidBody::rebuild(BulletWorld& bw, const Vec3* newCom) {
    // Removes the body from the world, measures the children, makes a new compound, and puts the
    // body back with its pose and motion. newCom, if given, replaces the measured centre. The
    // btRigidBody itself is reused, so pointers to it stay valid.
    Vec3 pos = transform().position();
    Quat rot = transform().rotation();
    Vec3 lin = velocity_, ang = angularVelocity_;
    const Vec3 oldCom = com_;
    const bool existed = body_ != nullptr;
    if (existed) {
        // Bullet holds the current pose unless game code moved the transform since.
        if (transform().hierarchyVersion() == syncedVersion_) {
            // Undoes the centre of mass offset to get the object's own position. This has to
            // happen before measureChildren, which may change com_.
            const btTransform& t = body_->getWorldTransform();
            rot = rotationOf(t);
            pos = toEng(t.getOrigin()) - rot * com_;
        }
        lin = toEng(body_->getLinearVelocity());
        ang = toEng(body_->getAngularVelocity());
        bw.dynamics().removeRigidBody(body_);
    }
    measureChildren(pos, rot);
    if (newCom) com_ = *newCom;
    computeInertia();

    delete compound_;
    // Bullet's bounding tree inside the compound is only asked for above 8 children; the second
    // argument reserves room.
    compound_ = new btCompoundShape(children_.size() > 8, static_cast<int>(children_.size()));
    const uint64_t hv = transform().hierarchyVersion();
    for (size_t i = 0; i < children_.size(); ++i) {
        Collider* c = children_[i];
        c->childIndex_ = static_cast<int>(i);
        // Stored as a difference from the body's version, so compare it only with another such
        // difference. The subtraction is unsigned and may wrap without harm.
        c->poseVersion_ = c->transform().hierarchyVersion() - hv;
        // Child transforms are relative to the centre of mass, since that is the compound's
        // origin.
        compound_->addChildShape(toBt(childMass_[i].relPos - com_, childMass_[i].relRot), c->shape_);
    }
    btCollisionShape* shape = children_.empty() ? static_cast<btCollisionShape*>(&emptyShape()) : compound_;
    // One collider centred on the centre of mass needs no compound around it.
    directShape_ = children_.size() == 1 && (childMass_[0].relPos - com_).sqrLength() < 1e-12f &&
                   angleBetween(childMass_[0].relRot, Quat::identity()) < 1e-3f;
    // The compound is still built in this case, but the body does not use it; applyCom checks
    // directShape_ for that reason.
    if (directShape_) shape = children_[0]->shape_;
    if (!body_) {
        btRigidBody::btRigidBodyConstructionInfo ci(mass_, nullptr, shape, toBt(inertia_));
        // Bullet's own damping stays at zero because preSubstep applies drag itself; otherwise
        // motion would be damped twice.
        ci.m_linearDamping = 0;
        ci.m_angularDamping = 0;
        body_ = new btRigidBody(ci);
        body_->setUserPointer(this);
        body_->setUserIndex(kObjectIsBody);
        // The body never falls asleep, so it keeps being simulated even at rest.
        body_->setActivationState(DISABLE_DEACTIVATION);
        body_->setCollisionFlags(body_->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        body_->setFriction(0.6f);
    } else {
        body_->setCollisionShape(shape);
    }
    // Runs before the velocities are written, and applyConstraintsNow runs again after them,
    // because freezes must also strip the velocities restored below.
    applyMassProperties();
    btTransform xf = toBt(pos + rot * com_, rot);
    body_->setWorldTransform(xf);
    body_->setInterpolationWorldTransform(xf);
    // Bullet's linear velocity belongs to the centre of mass, so moving that point on a spinning
    // body changes it. At 2 rad/s about y, a shift of 0.5 m along x adds -1 m/s along z.
    if (existed) lin += cross(ang, rot * (com_ - oldCom));
    if (kinematic_) lin = ang = Vec3{};
    body_->setLinearVelocity(toBt(lin));
    body_->setAngularVelocity(toBt(ang));
    body_->setInterpolationLinearVelocity(toBt(lin));
    body_->setInterpolationAngularVelocity(toBt(ang));
    applyConstraintsNow();
    // Group and mask are given because the shorter overload would put a kinematic body in Bullet's
    // static group.
    bw.dynamics().addRigidBody(body_, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // Marks the transform as matching the body; a different version at the next rebuild means the
    // transform was moved and its pose wins.
    syncedVersion_ = hv;
    ++comVersion_;
}

void RigidBody::refreshChildPoses(BulletWorld& bw) {
    const Vec3 oldCom = com_;
    const bool wasDirect = directShape_;
    // Used when colliders moved relative to the body. If the centre of mass stays put, the
    // compound is updated in place, which keeps the body in the world.
    measureChildren(transform().position(), transform().rotation());
    if (wasDirect || !(com_ == oldCom) || !body_) {  // the mass moved, or no compound yet
        // measureChildren may have changed com_, but the body still sits at the old centre.
        // rebuild needs the old value to recover the pose and correct the velocity.
        com_ = oldCom;
        rebuild(bw);
        return;
    }
    const uint64_t hv = transform().hierarchyVersion();
    const int n = compound_->getNumChildShapes();
    for (int i = 0; i < n; ++i) {
        const ChildMass& m = childMass_[static_cast<size_t>(i)];
        // The last argument recomputes the compound's bounds, so it is true only for the final
        // child and the work is done once.
        compound_->updateChildTransform(i, toBt(m.relPos - com_, m.relRot), i + 1 == n);
        children_[static_cast<size_t>(i)]->poseVersion_ = children_[static_cast<size_t>(i)]->transform().hierarchyVersion() - hv;
    }
    computeInertia();
    if (!kinematic_) body_->setMassProps(mass_, toBt(inertia_));
    applyConstraintsNow();
    if (body_->getBroadphaseHandle()) bw.dynamics().updateSingleAabb(body_);
}

void RigidBody::destroyBody(BulletWorld& bw) {
    if (body_) {
        // Order matters: the world lets go of the body first, then the body is deleted, and only
        // then the compound it may point to.
        bw.dynamics().removeRigidBody(body_);
        delete body_;
        body_ = nullptr;
    }
    delete compound_;
    compound_ = nullptr;
}

void RigidBody::applyMassProperties() {
    if (!body_) return;
    if (kinematic_) {
        // Mass 0 makes Bullet mark the body as static, so the static flag is cleared again below
        // and only the kinematic one remains.
        body_->setMassProps(0, btVector3(0, 0, 0));
        int f = body_->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT;
        body_->setCollisionFlags(f & ~btCollisionObject::CF_STATIC_OBJECT);
    } else {
        body_->setMassProps(mass_, toBt(inertia_));
        body_->setCollisionFlags(body_->getCollisionFlags() &
                                 ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
    }
    // Mass has to be set before gravity, because setGravity turns the acceleration into a force
    // using the body's current mass.
    btVector3 g = world_ ? world_->bullet().dynamics().getGravity() : btVector3(0, -9.81f, 0);
    if (useGravity_) {
        body_->setFlags(body_->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body_->setGravity(g);
    } else {
        // Without this flag Bullet would hand the world's gravity to the body again when it is
        // added to the world.
        body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body_->setGravity(btVector3(0, 0, 0));
    }
    // Must come last: setMassProps has just written inverse inertia for all three axes, which
    // would undo the rotation freezes.
    applyConstraintsNow();
}

// Position freezes scale the world axes; rotation freezes give the body an
// infinite inertia about its own axes and drop its spin about them.
void RigidBody::applyConstraintsNow() {
    if (!body_) return;
    auto frozen = [&](RigidbodyConstraints f) { return hasFlag(constraints_, f); };
    // A factor of 0 blocks Bullet's forces and impulses along that world axis; multiplying the
    // velocity as well removes motion already there.
    btVector3 lf(frozen(RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                 frozen(RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                 frozen(RigidbodyConstraints::FreezePositionZ) ? 0 : 1);
    body_->setLinearFactor(lf);
    body_->setLinearVelocity(body_->getLinearVelocity() * lf);
    // A kinematic body keeps the zero inverse inertia that setMassProps(0) gave it; going on would
    // make it turn under impulses.
    if (kinematic_) return;
    bool rx = frozen(RigidbodyConstraints::FreezeRotationX), ry = frozen(RigidbodyConstraints::FreezeRotationY),
         rz = frozen(RigidbodyConstraints::FreezeRotationZ);
    // An inverse of 0 means infinite inertia, so no torque can spin the body about that axis.
    btVector3 inv(rx ? 0 : 1 / inertia_.x, ry ? 0 : 1 / inertia_.y, rz ? 0 : 1 / inertia_.z);
    body_->setInvInertiaDiagLocal(inv);
    // Rolling resistance about a frozen axis has nothing to act on: Bullet
    // would solve it against a zero inertia (1/0, the body's state goes NaN),
    // so its rolling friction keeps to the free axes.
    body_->setAnisotropicFriction(btVector3(rx ? 0 : 1, ry ? 0 : 1, rz ? 0 : 1),
                                  btCollisionObject::CF_ANISOTROPIC_ROLLING_FRICTION);
    // Gyroscopic force passes spin from one axis to another, so it is switched off while any axis
    // is frozen.
    if (rx || ry || rz) {
        body_->setFlags(body_->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        const btMatrix3x3& basis = body_->getWorldTransform().getBasis();
        // The freezes refer to the body's axes but Bullet stores spin in world axes. The basis is
        // a pure rotation, so its transpose is its inverse.
        btVector3 local = basis.transpose() * body_->getAngularVelocity();
        if (rx) local.setX(0);
        if (ry) local.setY(0);
        if (rz) local.setZ(0);
        body_->setAngularVelocity(basis * local);
    } else {
        body_->setFlags(body_->getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    }
    // Bullet solves with a world-space inverse inertia that is derived from the local one, so it
    // has to be refreshed after the change.
    body_->updateInertiaTensor();
}

void RigidBody::applyCom(const Vec3& newCom) {
    // Moves the centre of mass while the object stays where it is: children shift one way and the
    // body's origin the other. Without a body only the value is stored.
    if (!body_) {
        com_ = newCom;
        return;
    }
    if (directShape_ && world_) {  // an off-centre mass needs the compound
        rebuild(world_->bullet(), &newCom);
        return;
    }
    const btTransform t = body_->getWorldTransform();
    Quat rot = rotationOf(t);
    Vec3 pos = toEng(t.getOrigin()) - rot * com_;
    Vec3 shift = newCom - com_;
    com_ = newCom;
    for (int i = 0; i < compound_->getNumChildShapes(); ++i) {
        btTransform ct = compound_->getChildTransform(i);
        // Moving the centre by +0.2 along x moves each child by -0.2 relative to it.
        ct.setOrigin(ct.getOrigin() - toBt(shift));
        compound_->updateChildTransform(i, ct, i + 1 == compound_->getNumChildShapes());
    }
    computeInertia();
    if (!kinematic_) body_->setMassProps(mass_, toBt(inertia_));
    applyConstraintsNow();
    btTransform xf = toBt(pos + rot * com_, rot);
    body_->setWorldTransform(xf);
    body_->setInterpolationWorldTransform(xf);
    btVector3 w = body_->getAngularVelocity();
    // Same correction as in rebuild, so that points of the body keep their velocity when the
    // reference point changes.
    body_->setLinearVelocity(body_->getLinearVelocity() + w.cross(toBt(rot * shift)));
    ++comVersion_;
}

void RigidBody::writePoseToBody(const Vec3& pos, const Quat& rot, bool keepVelocity) {
    // Takes the object's pose, not the centre of mass. Velocity is kept on request only, and the
    // bounds are updated at once so queries find the body in its new place.
    if (!body_) return;
    btTransform xf = toBt(pos + rot * com_, rot);
    body_->setWorldTransform(xf);
    // Setting the interpolation pose too keeps Bullet from reading a teleport of a kinematic body
    // as a very fast movement.
    body_->setInterpolationWorldTransform(xf);
    if (!keepVelocity) {
        body_->setLinearVelocity(btVector3(0, 0, 0));
        body_->setAngularVelocity(btVector3(0, 0, 0));
    }
    body_->activate(true);
    if (world_ && body_->getBroadphaseHandle()) world_->bullet().dynamics().updateSingleAabb(body_);
}

// ---------------------------------------------------------------- substeps

void RigidBody::preSubstep(float h, int index, int count) {
    if (!body_) return;
    // Taken before drag, impulses and forces change the velocity.
    preStepVelocity_ = toEng(body_->getLinearVelocity());
    if (kinematic_) {
        if (!hasMovePos_ && !hasMoveRot_) return;
        if (index == 0) {
            // The start pose is fixed at the first substep, so the later ones interpolate from the
            // same point.
            const btTransform& t = body_->getWorldTransform();
            moveFromRot_ = rotationOf(t);
            moveFrom_ = toEng(t.getOrigin()) - moveFromRot_ * com_;
        }
        // With 4 substeps f runs 0.25, 0.5, 0.75, 1, so the target is reached exactly in the last
        // one.
        float f = static_cast<float>(index + 1) / static_cast<float>(count);
        Vec3 p = hasMovePos_ ? lerp(moveFrom_, movePos_, f) : moveFrom_;
        Quat q = moveFromRot_;
        if (hasMoveRot_) q = toEng(toBt(moveFromRot_).slerp(toBt(moveRot_), f)).normalized();
        // The interpolation pose is left alone here: Bullet derives a kinematic body's velocity
        // from the difference between the two, and that velocity is what pushes other bodies.
        body_->setWorldTransform(toBt(p + q * com_, q));
        return;
    }
    // Dividing by 1 + drag * h can never reverse the motion, however large the drag. With drag 2
    // and h 0.005 the velocity is multiplied by about 0.990.
    btVector3 v = body_->getLinearVelocity() * (1.0f / (1.0f + drag_ * h));
    btVector3 w = body_->getAngularVelocity() * (1.0f / (1.0f + angularDrag_ * h));
    body_->setLinearVelocity(v);
    body_->setAngularVelocity(w);
    // Impulses act once per fixed step, so only the first substep applies them; forces are applied
    // in each substep to act over the whole step.
    if (index == 0) {
        if (impulse_.sqrLength() > 0) body_->applyCentralImpulse(toBt(impulse_));
        if (angularImpulse_.sqrLength() > 0) body_->applyTorqueImpulse(toBt(angularImpulse_));
    }
    if (force_.sqrLength() > 0) body_->applyCentralForce(toBt(force_));
    if (torque_.sqrLength() > 0) body_->applyTorque(toBt(torque_));
}

namespace {
bool finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
}  // namespace

bool RigidBody::stateIsFinite() const {
    // Needs a body; postSubstep checks that before calling.
    const btTransform& t = body_->getWorldTransform();
    const btQuaternion q = t.getRotation();
    return finite(t.getOrigin()) && finite(body_->getLinearVelocity()) && finite(body_->getAngularVelocity()) &&
           std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w());
}

// A body whose state went non-finite (a solver blow-up) goes back to where its
// object last stood, at rest, its contacts dropped so that no cached impulse
// carries the fault on. Said once per body, however often it happens.
void RigidBody::recoverInvalidState() {
    if (!invalidReported_)
        Log::error("physics: invalid numbers in the body on '" + gameObject().name() + "', put back at rest");
    invalidReported_ = true;
    writePoseToBody(transform().position(), transform().rotation(), false);
    // writePoseToBody clears only the current velocities, so the interpolation ones and the
    // gathered forces have to be cleared here.
    body_->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    body_->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    body_->clearForces();
    if (world_ && body_->getBroadphaseHandle()) {
        btDiscreteDynamicsWorld& dw = world_->bullet().dynamics();
        dw.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(body_->getBroadphaseHandle(),
                                                                          dw.getDispatcher());
    }
}

void RigidBody::postSubstep(float) {
    if (!body_ || kinematic_) return;
    // Has to come before the spin limit, because a NaN length compares false and would pass it.
    if (!stateIsFinite()) recoverInvalidState();
    btVector3 w = body_->getAngularVelocity();
    float len = w.length();
    // Shortens the spin without turning its axis: a limit of 7 and a spin of 14 rad/s give a
    // factor of 0.5.
    if (len > maxAngularVelocity_) body_->setAngularVelocity(w * (maxAngularVelocity_ / len));
    if (hasFlag(constraints_, RigidbodyConstraints::FreezeRotation)) applyConstraintsNow();
}

void RigidBody::clearAccumulators() {
    force_ = torque_ = impulse_ = angularImpulse_ = Vec3{};
    hasMovePos_ = hasMoveRot_ = false;
}

// ---------------------------------------------------------------- settings

void RigidBody::setMass(float kg) {
    // The fallback keeps the mass above zero, since Bullet treats mass 0 as immovable.
    if (!std::isfinite(kg) || kg <= 0) {
        Log::error("physics: invalid mass on '" + gameObject().name() + "', using 0.001 kg");
        kg = 1e-3f;
    }
    mass_ = kg;
    if (body_) {
        // Inertia depends on mass and is read by applyMassProperties, so it is computed first.
        computeInertia();
        applyMassProperties();
    }
}

void RigidBody::setDrag(float d) { drag_ = nonNegative(d, "drag"); }
void RigidBody::setAngularDrag(float d) { angularDrag_ = nonNegative(d, "angular drag"); }

void RigidBody::setUseGravity(bool g) {
    useGravity_ = g;
    applyMassProperties();
}

void RigidBody::setIsKinematic(bool k) {
    if (k == kinematic_) return;
    kinematic_ = k;
    if (!body_) return;
    // Switching either way leaves the body at rest, and the matching interpolation pose prevents a
    // jump in velocity.
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    btTransform xf = body_->getWorldTransform();
    body_->setInterpolationWorldTransform(xf);
    world_->bullet().reinsertBody(*this);
}

void RigidBody::setMaxAngularVelocity(float w) {
    if (!std::isfinite(w) || w <= 0) {
        Log::error("physics: invalid max angular velocity, keeping " + std::to_string(maxAngularVelocity_));
        return;
    }
    maxAngularVelocity_ = w;
}

void RigidBody::setConstraints(RigidbodyConstraints c) {
    constraints_ = c;
    applyConstraintsNow();
}

void RigidBody::setFreezeRotation(bool freeze) {
    // Only the position freezes are kept, so either call also clears freezes set on single
    // rotation axes.
    RigidbodyConstraints pos = constraints_ & RigidbodyConstraints::FreezePosition;
    setConstraints(freeze ? pos | RigidbodyConstraints::FreezeRotation : pos);
}

Vec3 RigidBody::centerOfMass() const { return com_; }

void RigidBody::setCenterOfMass(const Vec3& local) {
    comSet_ = true;
    if (!(std::isfinite(local.x) && std::isfinite(local.y) && std::isfinite(local.z))) {
        Log::error("physics: invalid centre of mass ignored");
        return;
    }
    if (local == com_) return;
    applyCom(local);
}

void RigidBody::resetCenterOfMass() {
    comSet_ = false;
    // autoCom_ comes from the last measurement of the children, made even while a manual centre
    // was in force.
    applyCom(autoCom_);
}

Vec3 RigidBody::worldCenterOfMass() const { return transform().position() + transform().rotation() * com_; }

Vec3 RigidBody::inertiaTensor() const { return inertia_; }

// ---------------------------------------------------------------- state

Vec3 RigidBody::velocity() const { return body_ ? toEng(body_->getLinearVelocity()) : velocity_; }

void RigidBody::setVelocity(const Vec3& v) {
    velocity_ = v;
    // On a kinematic body the value is only stored; the getter reads Bullet's velocity as long as
    // a body exists.
    if (body_ && !kinematic_) {
        body_->setLinearVelocity(toBt(v) * body_->getLinearFactor());
        body_->activate(true);
    }
}

Vec3 RigidBody::angularVelocity() const { return body_ ? toEng(body_->getAngularVelocity()) : angularVelocity_; }

void RigidBody::setAngularVelocity(const Vec3& w) {
    angularVelocity_ = w;
    if (body_ && !kinematic_) {
        body_->setAngularVelocity(toBt(w));
        body_->activate(true);
        if (hasFlag(constraints_, RigidbodyConstraints::FreezeRotation)) applyConstraintsNow();
    }
}

Vec3 RigidBody::getPointVelocity(const Vec3& p) const {
    // p is a world point; the velocity there is the linear velocity plus spin crossed with the
    // offset from the centre of mass.
    if (body_) return toEng(body_->getVelocityInLocalPoint(toBt(p) - body_->getWorldTransform().getOrigin()));
    return velocity_ + cross(angularVelocity_, p - worldCenterOfMass());
}

Vec3 RigidBody::position() const { return transform().position(); }
Quat RigidBody::rotation() const { return transform().rotation(); }

void RigidBody::setPosition(const Vec3& p) {
    transform().setPosition(p);
    if (body_) {
        writePoseToBody(p, transform().rotation(), true);
        // The body already has the new pose, so the version is taken over; otherwise the next
        // rebuild would treat this as an outside move.
        syncedVersion_ = transform().hierarchyVersion();
    }
}

void RigidBody::setRotation(const Quat& q) {
    transform().setRotation(q);
    if (body_) {
        writePoseToBody(transform().position(), transform().rotation(), true);
        syncedVersion_ = transform().hierarchyVersion();
    }
}

void RigidBody::movePosition(const Vec3& p) {
    // Only a kinematic body with a Bullet body glides to the target during the substeps; others
    // are placed there at once.
    if (!kinematic_ || !body_) {
        setPosition(p);
        return;
    }
    movePos_ = p;
    hasMovePos_ = true;
}

void RigidBody::moveRotation(const Quat& q) {
    if (!kinematic_ || !body_) {
        setRotation(q);
        return;
    }
    moveRot_ = q.normalized();
    hasMoveRot_ = true;
}

// ---------------------------------------------------------------- forces

void RigidBody::addForce(const Vec3& f, ForceMode mode) {
    // Everything is stored as force or impulse, using the mass at the time of the call: an
    // acceleration of 3 on 2 kg is stored as 6 N.
    switch (mode) {
        case ForceMode::Force: force_ += f; break;
        case ForceMode::Acceleration: force_ += f * mass_; break;
        case ForceMode::Impulse: impulse_ += f; break;
        case ForceMode::VelocityChange: impulse_ += f * mass_; break;
    }
}

void RigidBody::addRelativeForce(const Vec3& f, ForceMode mode) { addForce(rotation() * f, mode); }

void RigidBody::addTorque(const Vec3& t, ForceMode mode) {
    // inertia_ is along the body's axes, so the vector is turned into them, scaled and turned
    // back.
    auto worldInertia = [&](const Vec3& a) {
        Quat r = rotation();
        return r * scale(inertia_, r.inverse() * a);
    };
    switch (mode) {
        case ForceMode::Force: torque_ += t; break;
        case ForceMode::Acceleration: torque_ += worldInertia(t); break;
        case ForceMode::Impulse: angularImpulse_ += t; break;
        case ForceMode::VelocityChange: angularImpulse_ += worldInertia(t); break;
    }
}

void RigidBody::addRelativeTorque(const Vec3& t, ForceMode mode) { addTorque(rotation() * t, mode); }

void RigidBody::addForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
    // Mass scaling is done once here and the mode reduced to Force or Impulse. Passing
    // Acceleration on would make addTorque multiply the lever-arm torque by the inertia. A
    // VelocityChange of 5 m/s on 2 kg becomes an impulse of 10 N s, and 1 m off centre at right
    // angles it adds an angular impulse of 10.
    bool scaled = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
    bool instant = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
    Vec3 force = scaled ? f * mass_ : f;
    ForceMode m = instant ? ForceMode::Impulse : ForceMode::Force;
    addForce(force, m);
    addTorque(cross(p - worldCenterOfMass(), force), m);
}

}  // namespace eng
