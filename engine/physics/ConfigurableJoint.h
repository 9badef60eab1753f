// A joint with each of the six axes locked, limited or free, and springs
// ("drives") along the joint's y axis and about its x axis. A truck's
// suspension: yMotion Free or Limited with a yDrive, everything else Locked.
//
// Joint frame: x = `axis`, y = `secondaryAxis` made perpendicular to x,
// z = x cross y, all in the joint object's local space. Positions and angles
// are those of this body relative to the connected body in that frame.
#pragma once

#include "engine/physics/Joint.h"

namespace eng {

class ConfigurableJoint : public ComponentT<ConfigurableJoint, Joint> {
public:
    const Vec3& secondaryAxis() const { return secondaryAxis_; }
    void setSecondaryAxis(const Vec3& local);

    ConfigurableJointMotion xMotion() const { return motion_[0]; }
    ConfigurableJointMotion yMotion() const { return motion_[1]; }
    ConfigurableJointMotion zMotion() const { return motion_[2]; }
    ConfigurableJointMotion angularXMotion() const { return motion_[3]; }
    ConfigurableJointMotion angularYMotion() const { return motion_[4]; }
    ConfigurableJointMotion angularZMotion() const { return motion_[5]; }
    void setXMotion(ConfigurableJointMotion m) { setMotion(0, m); }
    void setYMotion(ConfigurableJointMotion m) { setMotion(1, m); }
    void setZMotion(ConfigurableJointMotion m) { setMotion(2, m); }
    void setAngularXMotion(ConfigurableJointMotion m) { setMotion(3, m); }
    void setAngularYMotion(ConfigurableJointMotion m) { setMotion(4, m); }
    void setAngularZMotion(ConfigurableJointMotion m) { setMotion(5, m); }

    // Limited linear axes move within -linearLimit..+linearLimit (m).
    float linearLimit() const { return linearLimit_; }
    void setLinearLimit(float m);
    // Limited angular axes: x within low..high, y and z within -limit..+limit (deg).
    float lowAngularXLimit() const { return lowAngularX_; }
    float highAngularXLimit() const { return highAngularX_; }
    void setAngularXLimits(float lowDeg, float highDeg);
    float angularYLimit() const { return angularYLimit_; }
    void setAngularYLimit(float deg);
    float angularZLimit() const { return angularZLimit_; }
    void setAngularZLimit(float deg);

    const JointDrive& yDrive() const { return yDrive_; }
    void setYDrive(const JointDrive& d);
    const JointDrive& angularXDrive() const { return angularXDrive_; }
    void setAngularXDrive(const JointDrive& d);
    // The drives pull towards these: y offset (m) and x angle (deg) in the joint frame.
    const Vec3& targetPosition() const { return targetPosition_; }
    void setTargetPosition(const Vec3& p);
    float targetAngleX() const { return targetAngleX_; }
    void setTargetAngleX(float deg);

    // Current offset (m) of this body's anchor along the joint's y axis, and angle about x (deg).
    float currentY() const;
    float currentAngleX() const;

    void preSubstep(float h) override;

protected:
    void configure() override;
    Quat jointBasis() const override;

private:
    void setMotion(int axis, ConfigurableJointMotion m);

    Vec3 secondaryAxis_{0, 1, 0};      // local, default (0,1,0)
    ConfigurableJointMotion motion_[6] = {ConfigurableJointMotion::Free, ConfigurableJointMotion::Free,
                                          ConfigurableJointMotion::Free, ConfigurableJointMotion::Free,
                                          ConfigurableJointMotion::Free, ConfigurableJointMotion::Free};
    float linearLimit_ = 0;            // m, default 0
    float lowAngularX_ = 0;            // deg, default 0
    float highAngularX_ = 0;           // deg, default 0
    float angularYLimit_ = 0;          // deg, default 0
    float angularZLimit_ = 0;          // deg, default 0
    JointDrive yDrive_{};              // default: no spring
    JointDrive angularXDrive_{};       // default: no spring
    Vec3 targetPosition_{};            // m, default (0,0,0)
    float targetAngleX_ = 0;           // deg, default 0
};

}  // namespace eng
