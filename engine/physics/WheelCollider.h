// A suspension wheel simulated by a ray cast, not by a rigid body. It pushes
// the rigid body above it (its attachedRigidbody) up with a spring-damper and
// turns its motor torque into traction bounded by the friction curves.
//
// Frame: the wheel sits at `center` in its object's local space; the
// suspension travels along the object's -up; it rolls along its forward
// (turned by steerAngle about up). At full extension the wheel centre is
// suspensionDistance below `center`.
#pragma once

#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsLayers.h"

namespace eng {

// Grip as a function of slip: rises to the extremum, falls to the asymptote.
// Longitudinal slip is the ratio (ground speed - wheel speed) / speed;
// sideways slip is the slip angle in radians.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;    // slip at the peak, default 0.4
    float extremumValue = 1.0f;   // friction coefficient at the peak, default 1
    float asymptoteSlip = 0.8f;   // slip from which grip stays at the asymptote, default 0.8
    float asymptoteValue = 0.5f;  // sliding friction coefficient, default 0.5
    float stiffness = 1.0f;       // multiplier of the whole curve, default 1

    float evaluate(float slip) const;  // coefficient for |slip|, times stiffness
};

struct WheelHit {
    Collider* collider = nullptr;  // ground touched
    Vec3 point;                    // contact point, world
    Vec3 normal;                   // ground normal, world
    Vec3 forwardDir;               // rolling direction in the ground plane
    Vec3 sidewaysDir;              // sideways direction in the ground plane
    float force = 0;               // N, suspension force pushing the body
    float forwardSlip = 0;         // braking positive, acceleration negative
    float sidewaysSlip = 0;        // rad, slip angle
};

class WheelCollider : public ComponentT<WheelCollider, Collider> {
public:
    WheelCollider();

    const Vec3& center() const { return center_; }
    void setCenter(const Vec3& c) { center_ = c; }
    float radius() const { return radius_; }
    void setRadius(float r);
    float mass() const { return mass_; }
    void setMass(float kg);
    float suspensionDistance() const { return suspensionDistance_; }
    void setSuspensionDistance(float m);
    const JointSpring& suspensionSpring() const { return suspensionSpring_; }
    void setSuspensionSpring(const JointSpring& s);
    const WheelFrictionCurve& forwardFriction() const { return forwardFriction_; }
    void setForwardFriction(const WheelFrictionCurve& c) { forwardFriction_ = c; }
    const WheelFrictionCurve& sidewaysFriction() const { return sidewaysFriction_; }
    void setSidewaysFriction(const WheelFrictionCurve& c) { sidewaysFriction_ = c; }
    // Layers the wheel stands on. Default all but "Ignore Raycast".
    uint32_t groundMask() const { return groundMask_; }
    void setGroundMask(uint32_t m) { groundMask_ = m; }

    float motorTorque() const { return motorTorque_; }
    void setMotorTorque(float nm) { motorTorque_ = nm; }
    float brakeTorque() const { return brakeTorque_; }
    void setBrakeTorque(float nm);
    float steerAngle() const { return steerAngle_; }
    void setSteerAngle(float deg) { steerAngle_ = deg; }

    float rpm() const;  // wheel spin, revolutions per minute
    bool isGrounded() const { return grounded_; }
    // False (and a zeroed hit) without ground contact.
    bool getGroundHit(WheelHit& hit) const;
    // Wheel centre and orientation (steer and spin included), world.
    void getWorldPose(Vec3& pos, Quat& rot) const;
    float compression() const;  // m, suspensionDistance minus the current extension

    btCollisionShape* createShape(const Vec3&) override { return nullptr; }
    float volume(const Vec3&) const override { return 0; }

    void onEnable() override;
    void onDisable() override;

    // ---- used by the physics layer, each substep ----
    void probe(BulletWorld& bw);  // ground ray; counts grounded wheels per body
    void applyForces(float h);    // suspension, traction, spin

private:
    void resetContact();
    float suspensionForce(float extensionRate) const;  // N, from the probe
    float brake(float capacity);  // slows the spin by up to capacity rad/s; returns what is left

    Vec3 center_{};                    // m, local, default (0,0,0)
    float radius_ = 0.5f;              // m, > 0, default 0.5
    float mass_ = 20.0f;               // kg, > 0 (spin inertia 0.5 m r^2), default 20
    float suspensionDistance_ = 0.3f;  // m, >= 0, default 0.3
    JointSpring suspensionSpring_{35000, 4500, 0.5f};  // N/m, N*s/m, 0..1; default 35000 / 4500 / 0.5
    WheelFrictionCurve forwardFriction_{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve sidewaysFriction_{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    uint32_t groundMask_ = kDefaultRaycastLayers;  // layer bits, default all but "Ignore Raycast"
    float motorTorque_ = 0;            // N*m, default 0
    float brakeTorque_ = 0;            // N*m, >= 0, default 0
    float steerAngle_ = 0;             // deg about the wheel's up, default 0

    // Runtime (reset on enable).
    float omega_ = 0;       // rad/s spin
    float spinAngle_ = 0;   // deg, accumulated for the pose
    float extension_ = 0;   // m, current distance of the wheel centre below `center`
    bool grounded_ = false;
    WheelHit hit_{};
    // Probe results for the current substep.
    Vec3 probeUp_{}, probeForward_{}, probeCentre_{};
    float probeDistance_ = 0;
};

}  // namespace eng
