/*
 * Ties a collider's life to the Bullet world: enabling registers it with BulletWorld, and
 * disabling or destroying it removes it again. A set world_ marks a registered collider, so
 * removal and shape rebuilds do nothing without it.
 */
#include "engine/physics/Collider.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {

// The runtime fields keep their defaults, so a copy shares no shape and stays unregistered until
// its own onEnable.
Collider::Collider(const Collider& o) : Component(o), isTrigger_(o.isTrigger_), material_(o.material_) {}

Collider::~Collider() {
    if (world_) world_->bullet().removeCollider(*this);
}

void Collider::onEnable() {
    PhysicsWorld* pw = world().findSystem<PhysicsWorld>();
    if (!pw) {
        Log::error("physics: no physics system, collider on '" + gameObject().name() + "' is not simulated");
        return;
    }
    pw->bullet().addCollider(*this);
}

void Collider::onDisable() {
    if (world_) world_->bullet().removeCollider(*this);
}

void Collider::setIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    shapeChanged();
}

void Collider::setMaterial(const PhysicMaterial& m) {
    // NaN must be caught before the clamps, which would let it through to the solver.
    material_.friction = std::isfinite(m.friction) && m.friction >= 0 ? m.friction : 0.6f;
    material_.bounciness = std::isfinite(m.bounciness) ? std::clamp(m.bounciness, 0.0f, 1.0f) : 0.0f;
    material_.rollingFriction = std::isfinite(m.rollingFriction) ? std::max(m.rollingFriction, 0.0f) : 0.0f;
    if (object_) {
        object_->setFriction(material_.friction);
        object_->setRestitution(material_.bounciness);
    }
}

Vec3 Collider::unitInertia(const Vec3&) const {
    btVector3 unit(0, 0, 0);
    // A mass of 1 makes the result per kilogram; without a convex shape it stays zero.
    if (shape_ && shape_->isConvex()) shape_->calculateLocalInertia(1, unit);
    return toEng(unit);
}

void Collider::shapeChanged() {
    if (world_) world_->bullet().rebuildCollider(*this);
}

}  // namespace eng
