// Base of every collider. A collider gives its object a shape for contacts and
// ray casts. Colliders on an object and on its children combine into one
// compound shape of the nearest enabled RigidBody above them (on the same
// object or an ancestor); a collider with no RigidBody above it is static.
//
// Configure a collider before the World wakes it (onEnable builds the shape).
// The shape setters of the concrete colliders rebuild the shape when they are
// called later.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/scene/Component.h"

class btCollisionShape;
class btCollisionObject;

namespace eng {

class RigidBody;
class PhysicsWorld;
class BulletWorld;

class Collider : public Component {
public:
    Collider() = default;
    Collider(const Collider& o);  // copies settings, not the runtime shape
    ~Collider() override;

    // A trigger reports onTrigger* instead of colliding. Default false.
    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool trigger);

    const PhysicMaterial& material() const { return material_; }
    void setMaterial(const PhysicMaterial& m);

    // The rigid body this collider moves with, nullptr while static or not in the world.
    RigidBody* attachedRigidbody() const { return body_; }
    // True while the collider takes part in the physics world.
    bool inWorld() const { return inWorld_; }

    void onEnable() override;
    void onDisable() override;

    // ---- used by the physics layer ----
    // Creates a new shape for a world scale; nullptr when the collider has no
    // shape (wheel colliders) or the settings are unusable (logged).
    virtual btCollisionShape* createShape(const Vec3& scale) = 0;
    // Volume in m^3 for a scale, used to share a body's mass among its colliders.
    virtual float volume(const Vec3& scale) const = 0;
    // Local offset of the shape's centre from the object's origin (unscaled).
    virtual Vec3 shapeCenter() const { return {}; }
    // Principal moments of inertia per kg about the shape's centre (from the
    // Bullet shape unless a collider knows better).
    virtual Vec3 unitInertia(const Vec3& scale) const;
    // Whether the shape may move with a dynamic body (triangle meshes may not).
    virtual bool movable() const { return true; }
    // Frees data the last created shape pointed into (after the shape is gone).
    virtual void releaseShapeData() {}
    // Rebuilds the shape after a setting changed (no-op outside the world).
    void shapeChanged();

    uint64_t serial() const { return serial_; }
    btCollisionShape* shape() const { return shape_; }
    btCollisionObject* ownObject() const { return object_; }
    int childIndex() const { return childIndex_; }

private:
    friend class PhysicsWorld;
    friend class BulletWorld;
    friend class RigidBody;
    friend class WheelCollider;

    bool isTrigger_ = false;       // reports overlaps instead of colliding, default false
    PhysicMaterial material_{};    // friction 0.6, bounciness 0 by default

    // Runtime (never copied).
    PhysicsWorld* world_ = nullptr;
    RigidBody* body_ = nullptr;               // attached body while in the world
    btCollisionShape* shape_ = nullptr;       // owned
    btCollisionObject* object_ = nullptr;     // owned: static colliders and triggers
    int childIndex_ = -1;                     // index in the body's compound, -1 when not a child
    uint64_t serial_ = 0;                     // registration order, for deterministic ordering
    uint64_t poseVersion_ = 0;                // transform version the shape pose was taken at
    Vec3 followPos_{};                        // trigger on a body: offset in the body object's frame
    Quat followRot_{};                        // trigger on a body: rotation relative to the body
    bool inWorld_ = false;
};

}  // namespace eng
