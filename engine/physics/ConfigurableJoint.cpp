/*
 * Maps the joint's settings onto a six-axis Bullet constraint, where indices 0 to 2 are linear and
 * 3 to 5 angular. Setters clean their input, store it and call settingsChanged; configure writes
 * the stored limits and drives into the constraint. Before a substep, preSubstep scales down
 * capped drives, always starting from the stored gains.
 */
#include "engine/physics/ConfigurableJoint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/RigidBody.h"

namespace eng {

namespace {

float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

JointDrive sanitize(const JointDrive& d) {
    JointDrive r;
    r.positionSpring = std::max(finiteOr(d.positionSpring, 0), 0.0f);
    r.positionDamper = std::max(finiteOr(d.positionDamper, 0), 0.0f);
    // Infinity is kept here because it means no cap; only NaN needs replacing.
    r.maximumForce = std::isnan(d.maximumForce) ? std::numeric_limits<float>::max() : std::max(d.maximumForce, 0.0f);
    return r;
}

bool capped(const JointDrive& d) { return d.maximumForce < 1e30f; }

}  // namespace

void ConfigurableJoint::setSecondaryAxis(const Vec3& local) {
    if (local.sqrLength() < 1e-12f) {
        Log::error("physics: zero secondary axis ignored");
        return;
    }
    secondaryAxis_ = local;
    settingsChanged();
}

// The axis must be 0 to 5, as it indexes motion_ directly: x, y, z translation, then x, y, z
// rotation.
void ConfigurableJoint::setMotion(int axis, ConfigurableJointMotion m) {
    motion_[axis] = m;
    settingsChanged();
}

void ConfigurableJoint::setLinearLimit(float m) {
    linearLimit_ = std::max(finiteOr(m, 0), 0.0f);
    settingsChanged();
}

void ConfigurableJoint::setAngularXLimits(float lowDeg, float highDeg) {
    lowAngularX_ = std::clamp(finiteOr(lowDeg, 0), -180.0f, 180.0f);
    highAngularX_ = std::clamp(finiteOr(highDeg, 0), -180.0f, 180.0f);
    // The order matters: Bullet treats a lower limit above the upper one as a free axis, so limits
    // of 30 and -30 left unswapped would remove the stop.
    if (lowAngularX_ > highAngularX_) std::swap(lowAngularX_, highAngularX_);
    settingsChanged();
}

void ConfigurableJoint::setAngularYLimit(float deg) {
    // The sign is dropped because configure applies the limit to both sides: -30 gives -30 to 30
    // degrees. This axis stays below 90, tighter than x and z.
    angularYLimit_ = std::clamp(std::fabs(finiteOr(deg, 0)), 0.0f, 89.0f);
    settingsChanged();
}

void ConfigurableJoint::setAngularZLimit(float deg) {
    angularZLimit_ = std::clamp(std::fabs(finiteOr(deg, 0)), 0.0f, 180.0f);
    settingsChanged();
}

void ConfigurableJoint::setYDrive(const JointDrive& d) {
    yDrive_ = sanitize(d);
    settingsChanged();
}

void ConfigurableJoint::setAngularXDrive(const JointDrive& d) {
    angularXDrive_ = sanitize(d);
    settingsChanged();
}

void ConfigurableJoint::setTargetPosition(const Vec3& p) {
    targetPosition_ = p;
    settingsChanged();
}

void ConfigurableJoint::setTargetAngleX(float deg) {
    targetAngleX_ = std::clamp(finiteOr(deg, 0), -180.0f, 180.0f);
    settingsChanged();
}

Quat ConfigurableJoint::jointBasis() const {
    Vec3 x = axis_.normalized();
    if (x.sqrLength() == 0) x = {1, 0, 0};
    // Removes the part of the secondary axis that lies along x, so the frame is orthogonal. With x
    // = (1, 0, 0) and a secondary axis of (1, 1, 0), y becomes (0, 1, 0). A secondary axis
    // parallel to x leaves almost nothing, hence the fallback.
    Vec3 y = secondaryAxis_ - x * dot(secondaryAxis_, x);
    y = y.sqrLength() > 1e-8f ? y.normalized() : anyPerpendicular(x);
    return quatFromAxes(x, y, cross(x, y));
}

// Needs an existing constraint_, which it uses without a check.
void ConfigurableJoint::configure() {
    auto* c = constraint_;
    using M = ConfigurableJointMotion;
    for (int i = 0; i < 3; ++i) {
        if (motion_[i] == M::Locked)
            c->setLimit(i, 0, 0);
        else if (motion_[i] == M::Limited)
            c->setLimit(i, -linearLimit_, linearLimit_);
        else
            c->setLimit(i, 1, -1);
    }
    // Bullet's x angle runs the other way, so the limits are negated and trade places: -20 to 45
    // becomes -45 to 20.
    const float limits[3][2] = {{-highAngularX_, -lowAngularX_},  // x in Bullet's sense
                                {-angularYLimit_, angularYLimit_},
                                {-angularZLimit_, angularZLimit_}};
    for (int i = 0; i < 3; ++i) {
        M m = motion_[3 + i];
        if (m == M::Locked)
            c->setLimit(3 + i, 0, 0);
        else if (m == M::Limited)
            c->setLimit(3 + i, limits[i][0] * kDeg2Rad, limits[i][1] * kDeg2Rad);
        else
            c->setLimit(3 + i, 1, -1);
    }
    auto drive = [&](int dof, const JointDrive& d, M motion, float target) {
        // A damper without a spring still enables the drive, which then only resists motion. A
        // locked axis gets no drive.
        bool on = motion != M::Locked && (d.positionSpring > 0 || d.positionDamper > 0);
        c->enableSpring(dof, on);
        c->setStiffness(dof, d.positionSpring);
        c->setDamping(dof, d.positionDamper);
        c->setEquilibriumPoint(dof, target);
    };
    drive(1, yDrive_, motion_[1], targetPosition_.y);
    drive(3, angularXDrive_, motion_[3], kBulletAngleSign * targetAngleX_ * kDeg2Rad);
}

// Caps a drive at its maximum force by softening it for this substep.
void ConfigurableJoint::preSubstep(float) {
    if (!constraint_ || (!capped(yDrive_) && !capped(angularXDrive_))) return;
    // Refreshes the cached frames and angles read below, which would otherwise lag behind the
    // bodies' current poses.
    constraint_->calculateTransforms();
    const btTransform& fa = constraint_->getCalculatedTransformA();
    // Velocity of the joint's pivot on this body, including spin; the argument is the world-space
    // offset from the centre of mass.
    btVector3 vOwn = ownBody_->bulletBody()->getVelocityInLocalPoint(
        constraint_->getCalculatedTransformB().getOrigin() - ownBody_->bulletBody()->getWorldTransform().getOrigin());
    // Zero stands for a fixed anchor when no body is connected.
    btVector3 vCon(0, 0, 0), wCon(0, 0, 0);
    if (boundConnected_) {
        btRigidBody* cb = boundConnected_->bulletBody();
        vCon = cb->getVelocityInLocalPoint(fa.getOrigin() - cb->getWorldTransform().getOrigin());
        wCon = cb->getAngularVelocity();
    }
    // Estimates the drive's force from error and speed, then scales both gains by the same factor.
    // Spring 1000, damper 100, error 0.5 and rate 2 give 700; a maximum of 350 makes s 0.5, so the
    // gains become 500 and 50. Once the estimate drops under the cap, s is 1 and the full gains
    // return.
    auto soften = [&](int dof, const JointDrive& d, float err, float rate) {
        if (!capped(d)) return;
        float f = d.positionSpring * std::fabs(err) + d.positionDamper * std::fabs(rate);
        float s = f > d.maximumForce && f > 0 ? d.maximumForce / f : 1.0f;
        constraint_->setStiffness(dof, d.positionSpring * s);
        constraint_->setDamping(dof, d.positionDamper * s);
    };
    btVector3 yAxis = fa.getBasis().getColumn(1), xAxis = fa.getBasis().getColumn(0);
    // Errors are taken against the same targets, with the same sign, that configure sets as
    // equilibrium points.
    soften(1, yDrive_, constraint_->getRelativePivotPosition(1) - targetPosition_.y, (vOwn - vCon).dot(yAxis));
    soften(3, angularXDrive_, constraint_->getAngle(0) - kBulletAngleSign * targetAngleX_ * kDeg2Rad,
           (ownBody_->bulletBody()->getAngularVelocity() - wCon).dot(xAxis));
}

float ConfigurableJoint::currentY() const {
    if (!constraint_) return 0;
    constraint_->calculateTransforms();
    return constraint_->getRelativePivotPosition(1);
}

float ConfigurableJoint::currentAngleX() const {
    if (!constraint_) return 0;
    constraint_->calculateTransforms();
    // Applies the sign again to undo Bullet's sense, so the result compares directly with
    // targetAngleX_.
    return kBulletAngleSign * constraint_->getAngle(0) * kRad2Deg;
}

}  // namespace eng
