// A simulated body. The colliders on its object and on its children (down to
// the next RigidBody) form its shape. After each physics step the body's pose
// is written into its object's transform; game code that sets the transform
// (setPosition / setRotation) teleports the body, keeping its velocity.
//
// Frames: position()/rotation() are the pose of the body's object. Velocities
// are those of the centre of mass, in world space; angular velocity in rad/s.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

class btRigidBody;
class btCompoundShape;

namespace eng {

class PhysicsWorld;
class BulletWorld;
class Collider;
class WheelCollider;

enum class ForceMode {
    Force,           // N, applied over the next physics step (depends on mass)
    Impulse,         // N*s, an instant change of momentum
    Acceleration,    // m/s^2, applied over the next step regardless of mass
    VelocityChange,  // m/s, an instant change of velocity regardless of mass
};

// Freezes. Positions are frozen along WORLD axes; rotations about the body's
// LOCAL axes (a wheel spinning about its local x is stopped by FreezeRotationX).
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr bool hasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) != 0;
}

class RigidBody : public ComponentT<RigidBody> {
public:
    RigidBody() = default;
    RigidBody(const RigidBody& o);  // copies settings and velocities, not the runtime body
    ~RigidBody() override;

    // ---- settings ----
    float mass() const { return mass_; }
    void setMass(float kg);  // > 0 (else 1e-3, logged)
    float drag() const { return drag_; }
    void setDrag(float perSecond);  // linear drag >= 0: v *= 1 / (1 + drag * dt) each step
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float perSecond);  // angular drag >= 0, same law
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool g);
    bool isKinematic() const { return kinematic_; }
    // A kinematic body is not moved by physics; it follows its transform and
    // movePosition/moveRotation. Switching back keeps it where it was put, at rest.
    void setIsKinematic(bool k);
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void setMaxAngularVelocity(float radPerSecond);  // > 0
    RigidbodyConstraints constraints() const { return constraints_; }
    void setConstraints(RigidbodyConstraints c);  // replaces the whole set
    void setFreezeRotation(bool freeze);          // all three rotation freezes on or off

    // Centre of mass as a local point of the body's object. Until set, it is the
    // volume-weighted centre of the colliders. Setting it never moves the body.
    Vec3 centerOfMass() const;
    void setCenterOfMass(const Vec3& local);
    void resetCenterOfMass();  // back to the colliders' centre
    Vec3 worldCenterOfMass() const;
    // Principal moments of inertia (kg*m^2) about the local axes through the centre of mass.
    Vec3 inertiaTensor() const;

    // ---- state ----
    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);
    // Velocity of a world point moving with the body.
    Vec3 getPointVelocity(const Vec3& worldPoint) const;

    // Pose of the body's object. The setters teleport (velocity kept).
    Vec3 position() const;
    void setPosition(const Vec3& p);
    Quat rotation() const;
    void setRotation(const Quat& q);
    // Kinematic bodies move there during the next step (pushing what they touch);
    // dynamic bodies are teleported.
    void movePosition(const Vec3& p);
    void moveRotation(const Quat& q);

    // ---- forces (act in the next physics step) ----
    void addForce(const Vec3& f, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const Vec3& localF, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& t, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(const Vec3& localT, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& f, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);

    bool inWorld() const { return body_ != nullptr; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // ---- used by the physics layer ----
    btRigidBody* bulletBody() const { return body_; }
    uint64_t serial() const { return serial_; }
    uint32_t comVersion() const { return comVersion_; }
    // The body's frame in Bullet sits at the centre of mass; these convert.
    Vec3 comLocal() const { return com_; }

private:
    friend class PhysicsWorld;
    friend class BulletWorld;
    friend class Collider;
    friend class WheelCollider;

    // (Re)creates the compound and the Bullet body; newCom replaces the centre of mass.
    void rebuild(BulletWorld& bw, const Vec3* newCom = nullptr);
    void destroyBody(BulletWorld& bw);
    // Colliders moved relative to the body: re-place them in the compound.
    void refreshChildPoses(BulletWorld& bw);
    void applyMassProperties();
    void applyConstraintsNow();
    void applyCom(const Vec3& newCom);
    void writePoseToBody(const Vec3& pos, const Quat& rot, bool keepVelocity);
    void preSubstep(float h, int index, int count);
    void postSubstep(float h);
    bool stateIsFinite() const;
    void recoverInvalidState();
    void measureChildren(const Vec3& pos, const Quat& rot);
    void computeInertia();
    void clearAccumulators();

    // Settings.
    float mass_ = 1.0f;                 // kg, default 1
    float drag_ = 0.0f;                 // 1/s, default 0
    float angularDrag_ = 0.05f;         // 1/s, default 0.05
    bool useGravity_ = true;            // default true
    bool kinematic_ = false;            // default false
    float maxAngularVelocity_ = 50.0f;  // rad/s, default 50
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;  // default none
    bool comSet_ = false;               // true once setCenterOfMass was called
    Vec3 com_{};                        // m, local centre of mass in use
    Vec3 velocity_{};                   // m/s, kept while not in the world
    Vec3 angularVelocity_{};            // rad/s, kept while not in the world

    // Runtime (never copied).
    PhysicsWorld* world_ = nullptr;
    btRigidBody* body_ = nullptr;        // owned
    btCompoundShape* compound_ = nullptr; // owned (children belong to the colliders)
    Vec3 inertia_{1, 1, 1};              // kg*m^2, principal moments about the centre of mass
    Vec3 autoCom_{};                     // centre of the colliders
    Vec3 force_{}, torque_{};            // accumulated for the next step (N, N*m)
    Vec3 impulse_{}, angularImpulse_{};  // accumulated instant changes (N*s, N*m*s)
    Vec3 preStepVelocity_{};             // COM velocity before the current substep
    Vec3 movePos_{};
    Quat moveRot_{};
    bool hasMovePos_ = false, hasMoveRot_ = false;
    uint64_t serial_ = 0;
    uint64_t syncedVersion_ = 0;         // transform version written by the last pose sync
    uint32_t comVersion_ = 0;            // grows whenever the centre of mass moves
    struct ChildMass {
        Vec3 relPos;       // shape centre in the body object's frame, m
        Quat relRot;       // shape rotation in the body object's frame
        Vec3 unitInertia;  // principal inertia per kg of the shape
        float fraction;    // share of the body's mass (by volume)
    };
    std::vector<Collider*> children_;    // compound child index -> collider
    std::vector<ChildMass> childMass_;   // parallel to children_
    Vec3 moveFrom_{};                    // kinematic move: pose at the start of the step
    Quat moveFromRot_{};
    int depth_ = 0;                      // hierarchy depth (parents write back first)
    int groundedWheels_ = 0;             // wheel colliders touching ground this substep
    bool directShape_ = false;           // a single centred collider used without a compound
    bool invalidReported_ = false;       // the non-finite state was logged (once per body)
};

}  // namespace eng
