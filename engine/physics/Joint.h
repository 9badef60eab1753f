// Base of the joints. A joint sits on a body's object (which must carry a
// RigidBody) and ties that body to `connectedBody`, or to the world when it is
// nullptr. `anchor` and `axis` are in the local space of the joint's object;
// the connected side's anchor is taken from the pose at the moment the joint
// enters the world, so the joint starts satisfied.
//
// Records shared by the joints and the wheel collider live here too.
#pragma once

#include <cstdint>
#include <limits>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

class btGeneric6DofSpring2Constraint;

namespace eng {

class RigidBody;
class PhysicsWorld;
class BulletWorld;

// A hinge motor. `force` is the motor's torque limit in N*m; per Bullet
// substep of h seconds it may apply at most force * h N*m*s of impulse.
struct JointMotor {
    float targetVelocity = 0;  // deg/s, default 0
    float force = 0;           // N*m, >= 0, default 0
    bool freeSpin = false;     // true: the motor only speeds up, never brakes, default false
};

// A spring towards a target angle (hinges) or position (wheel suspensions).
struct JointSpring {
    float spring = 0;          // N*m/rad on hinges, N/m on wheel suspensions, default 0
    float damper = 0;          // N*m*s/rad on hinges, N*s/m on wheel suspensions, default 0
    float targetPosition = 0;  // deg on hinges; 0..1 of the travel (0 = fully extended) on wheels, default 0
};

struct JointLimits {
    float min = 0;         // deg, >= -180, default 0
    float max = 0;         // deg, <= 180, default 0
    float bounciness = 0;  // 0..1, default 0
};

// A drive of a configurable joint: a spring towards the target.
struct JointDrive {
    float positionSpring = 0;  // N/m (linear) or N*m/rad (angular), default 0
    float positionDamper = 0;  // N*s/m or N*m*s/rad, default 0
    float maximumForce = std::numeric_limits<float>::max();  // N or N*m cap of the drive, default unlimited
};

enum class ConfigurableJointMotion { Locked, Limited, Free };

class Joint : public Component {
    friend class BulletWorld;

public:
    Joint() = default;
    Joint(const Joint& o);  // copies settings, not the runtime constraint
    ~Joint() override;

    RigidBody* connectedBody() const { return connectedBody_; }
    void setConnectedBody(RigidBody* b);
    const Vec3& anchor() const { return anchor_; }
    void setAnchor(const Vec3& local);
    const Vec3& axis() const { return axis_; }
    void setAxis(const Vec3& local);
    // Whether the two joined bodies collide with each other. Default false.
    bool enableCollision() const { return enableCollision_; }
    void setEnableCollision(bool e);

    bool inWorld() const { return constraint_ != nullptr; }
    RigidBody* body() const { return ownBody_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void remapReferences(const RefMap& map) override { map.remap(connectedBody_); }

    // ---- used by the physics layer ----
    btGeneric6DofSpring2Constraint* constraint() const { return constraint_; }
    // Called before each substep: motors, springs, drive caps.
    virtual void preSubstep(float h) = 0;
    // Builds the constraint between the bodies (both in the world); false when it cannot.
    bool create(BulletWorld& bw);
    void destroy(BulletWorld& bw);
    // Re-anchors the constraint after a body's centre of mass moved.
    void refreshFrames();
    uint64_t serial() const { return serial_; }

protected:
    // Bullet measures the angles about the joint's x axis the other way round.
    static constexpr float kBulletAngleSign = -1.0f;
    // Sets limits, motors and springs on a fresh constraint.
    virtual void configure() = 0;
    // The joint frame's basis in the joint object's local space (x = axis).
    virtual Quat jointBasis() const;
    void settingsChanged();  // re-applies configure() when in the world

    RigidBody* connectedBody_ = nullptr;  // nullptr: attached to the world
    Vec3 anchor_{};                       // m, local, default (0,0,0)
    Vec3 axis_{1, 0, 0};                  // local, default (1,0,0)
    bool enableCollision_ = false;        // default false

    // Runtime (never copied).
    PhysicsWorld* world_ = nullptr;
    RigidBody* ownBody_ = nullptr;
    RigidBody* boundConnected_ = nullptr;  // connected body the constraint was built with
    btGeneric6DofSpring2Constraint* constraint_ = nullptr;  // owned
    Quat basisLocal_{};                    // joint frame in the own object's space
    Vec3 connectedAnchorLocal_{};          // anchor in the connected object's space (world when no body)
    Quat connectedBasisLocal_{};
    Quat restRelative_{};                  // connected^-1 * own rotation when created
    uint32_t ownComVersion_ = 0, connectedComVersion_ = 0;
    uint64_t serial_ = 0;
    BulletWorld* registry_ = nullptr;      // knows this joint from awake to destruction
    bool connectedLost_ = false;           // the connected body was destroyed: stay out until reconnected
};

}  // namespace eng
