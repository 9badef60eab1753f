/*
 * Ties a joint's life in the scene to a Bullet constraint it owns. awake() registers the joint,
 * onEnable() and onDisable() add and remove it, and the destructor undoes whatever is still in
 * place. Changing the connected body, anchor, axis or collision flag takes the joint out and adds
 * it again, as these are fixed when create() builds the constraint. Other settings go through
 * settingsChanged(), which reuses the existing constraint.
 */
#include "engine/physics/Joint.h"

#include "engine/core/Log.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {

// Members not listed keep their defaults, so the copy starts without world, constraint or serial.
// A new setting has to be added here to be copied.
Joint::Joint(const Joint& o)
    : Component(o),
      connectedBody_(o.connectedBody_),
      anchor_(o.anchor_),
      axis_(o.axis_),
      enableCollision_(o.enableCollision_) {}

Joint::~Joint() {
    if (world_) world_->bullet().removeJoint(*this);
    if (registry_) registry_->unregisterJoint(*this);
}

void Joint::awake() {
    if (PhysicsWorld* pw = world().findSystem<PhysicsWorld>()) pw->bullet().registerJoint(*this);
}

void Joint::onEnable() {
    PhysicsWorld* pw = world().findSystem<PhysicsWorld>();
    if (!pw) {
        Log::error("physics: no physics system, joint on '" + gameObject().name() + "' is not simulated");
        return;
    }
    pw->bullet().addJoint(*this);
}

void Joint::onDisable() {
    if (world_) world_->bullet().removeJoint(*this);
}

namespace {
// Rebuilds a joint in the world after a structural setting changed.
void rejoin(PhysicsWorld* w, Joint& j) {
    // Outside a world the stored setting is enough; create() reads it later.
    if (!w) return;
    w->bullet().removeJoint(j);
    w->bullet().addJoint(j);
}
}  // namespace

void Joint::setConnectedBody(RigidBody* b) {
    connectedBody_ = b;
    connectedLost_ = false;
    rejoin(world_, *this);
}

void Joint::setAnchor(const Vec3& local) {
    anchor_ = local;
    rejoin(world_, *this);
}

void Joint::setAxis(const Vec3& local) {
    // The limit is on the squared length, so axes shorter than about 1e-6 are refused and the old
    // axis stays.
    if (local.sqrLength() < 1e-12f) {
        Log::error("physics: zero joint axis on '" + gameObject().name() + "' ignored");
        return;
    }
    axis_ = local;
    rejoin(world_, *this);
}

void Joint::setEnableCollision(bool e) {
    enableCollision_ = e;
    rejoin(world_, *this);
}

Quat Joint::jointBasis() const {
    Vec3 x = axis_.normalized();
    if (x.sqrLength() == 0) x = {1, 0, 0};
    Vec3 y = anyPerpendicular(x);
    return quatFromAxes(x, y, cross(x, y));
}

// False means a body is not in the world yet and the call can be repeated. True means settled,
// which includes joints deliberately left out, so inWorld() tells whether a constraint exists.
bool Joint::create(BulletWorld& bw) {
    if (connectedLost_) return true;  // stays out until given a new connected body
    RigidBody* own = gameObject().getComponent<RigidBody>();
    if (!own || !own->inWorld()) return false;  // waits for its body
    if (connectedBody_ && !connectedBody_->inWorld()) return false;
    if (connectedBody_ == own) {
        Log::error("physics: joint on '" + gameObject().name() + "' is connected to its own body, left out");
        return true;
    }
    ownBody_ = own;
    boundConnected_ = connectedBody_;
    Transform& t = own->transform();
    basisLocal_ = jointBasis();
    // The frames below carry no scale, so it is applied to the anchor: (0,1,0) on an object scaled
    // by 2 lies 2 m up.
    Vec3 anchorScaled = scale(t.lossyScale(), anchor_);
    Vec3 worldAnchor = t.position() + t.rotation() * anchorScaled;
    Quat worldBasis = t.rotation() * basisLocal_;
    if (boundConnected_) {
        Transform& ct = boundConnected_->transform();
        Quat inv = ct.rotation().inverse();
        connectedAnchorLocal_ = inv * (worldAnchor - ct.position());
        connectedBasisLocal_ = (inv * worldBasis).normalized();
        restRelative_ = (inv * t.rotation()).normalized();
    } else {
        connectedAnchorLocal_ = worldAnchor;
        connectedBasisLocal_ = worldBasis;
        restRelative_ = t.rotation();
    }
    // Without a connected body Bullet's fixed body stands in. It sits at the world origin, so
    // world coordinates serve as its local ones.
    btRigidBody& a = boundConnected_ ? *boundConnected_->bulletBody() : btTypedConstraint::getFixedBody();
    btTransform frameA, frameB;
    Vec3 cc = boundConnected_ ? boundConnected_->comLocal() : Vec3{};
    frameA = toBt(connectedAnchorLocal_ - cc, connectedBasisLocal_);
    // Bullet places a body's origin at its centre of mass. An anchor at y = 1 with the centre of
    // mass at y = 0.25 becomes 0.75.
    frameB = toBt(anchorScaled - own->comLocal(), basisLocal_);
    constraint_ = new btGeneric6DofSpring2Constraint(a, *own->bulletBody(), frameA, frameB, RO_XYZ);
    // Needs constraint_ to be set already, as configure() works on that member.
    configure();
    // Bullet's flag disables collisions between the joined bodies, hence the negation.
    bw.dynamics().addConstraint(constraint_, !enableCollision_);
    ownComVersion_ = own->comVersion();
    connectedComVersion_ = boundConnected_ ? boundConnected_->comVersion() : 0;
    return true;
}

void Joint::destroy(BulletWorld& bw) {
    if (!constraint_) return;
    // The world holds a plain pointer, so the constraint is taken out before it is deleted.
    bw.dynamics().removeConstraint(constraint_);
    delete constraint_;
    constraint_ = nullptr;
    ownBody_ = nullptr;
    boundConnected_ = nullptr;
}

void Joint::refreshFrames() {
    if (!constraint_) return;
    uint32_t ov = ownBody_->comVersion();
    uint32_t cv = boundConnected_ ? boundConnected_->comVersion() : 0;
    // Cheap exit while neither centre of mass has moved since the frames were last set.
    if (ov == ownComVersion_ && cv == connectedComVersion_) return;
    ownComVersion_ = ov;
    connectedComVersion_ = cv;
    Vec3 anchorScaled = scale(ownBody_->transform().lossyScale(), anchor_);
    Vec3 cc = boundConnected_ ? boundConnected_->comLocal() : Vec3{};
    // The connected anchor from creation is reused, so only the offset to the centre of mass
    // changes and the joint does not settle into its present, possibly stretched, pose.
    constraint_->setFrames(toBt(connectedAnchorLocal_ - cc, connectedBasisLocal_),
                           toBt(anchorScaled - ownBody_->comLocal(), basisLocal_));
}

void Joint::settingsChanged() {
    if (constraint_) configure();
}

}  // namespace eng
