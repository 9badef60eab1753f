// A hinge: the body turns about `axis` through `anchor` relative to the
// connected body (or the world). Positive angles and velocities turn this body
// the right-handed way about the axis relative to the connected body.
//
// The truck controller reads and writes motor() and spring() every physics
// step; writes take effect in the next step.
#pragma once

#include "engine/physics/Joint.h"

namespace eng {

class HingeJoint : public ComponentT<HingeJoint, Joint> {
public:
    bool useMotor() const { return useMotor_; }
    void setUseMotor(bool u);
    const JointMotor& motor() const { return motor_; }
    void setMotor(const JointMotor& m);

    bool useSpring() const { return useSpring_; }
    void setUseSpring(bool u);
    const JointSpring& spring() const { return spring_; }
    void setSpring(const JointSpring& s);

    bool useLimits() const { return useLimits_; }
    void setUseLimits(bool u);
    const JointLimits& limits() const { return limits_; }
    void setLimits(const JointLimits& l);

    // Current angle (deg, -180..180) from the pose at creation, and its rate (deg/s).
    float angle() const;
    float velocity() const;

    void preSubstep(float h) override;

protected:
    void configure() override;

private:
    bool useMotor_ = false;   // default false
    JointMotor motor_{};      // deg/s and N*m, default 0 / 0, no free spin
    bool useSpring_ = false;  // default false
    JointSpring spring_{};    // N*m/rad, N*m*s/rad, deg; default 0 / 0 / 0
    bool useLimits_ = false;  // default false
    JointLimits limits_{};    // deg, default 0..0
};

}  // namespace eng
