/*
 * Maps hinge settings onto axis 3, the rotation about x, of a six-axis constraint and locks the
 * other five. Flags and limits rerun configure(), while setMotor() and setSpring() write straight
 * to a live constraint, which suits changes every step. configure() ends by calling both, so a
 * fresh constraint gets the stored values.
 */
#include "engine/physics/HingeJoint.h"

#include <algorithm>

#include "engine/physics/BulletWorld.h"
#include "engine/physics/RigidBody.h"

namespace eng {

void HingeJoint::setUseMotor(bool u) {
    useMotor_ = u;
    settingsChanged();
}

void HingeJoint::setMotor(const JointMotor& m) {
    motor_ = m;
    // Negative or non-finite torque becomes 0, and so does a non-finite speed below. A target of
    // 90 deg/s reaches Bullet as about -1.57 rad/s.
    motor_.force = std::isfinite(m.force) ? std::max(m.force, 0.0f) : 0.0f;
    if (!std::isfinite(motor_.targetVelocity)) motor_.targetVelocity = 0;
    if (!constraint_) return;
    constraint_->setTargetVelocity(3, kBulletAngleSign * motor_.targetVelocity * kDeg2Rad);
    constraint_->setMaxMotorForce(3, motor_.force);
}

void HingeJoint::setUseSpring(bool u) {
    useSpring_ = u;
    settingsChanged();
}

void HingeJoint::setSpring(const JointSpring& s) {
    spring_ = s;
    spring_.spring = std::isfinite(s.spring) ? std::max(s.spring, 0.0f) : 0.0f;
    spring_.damper = std::isfinite(s.damper) ? std::max(s.damper, 0.0f) : 0.0f;
    if (!std::isfinite(spring_.targetPosition)) spring_.targetPosition = 0;
    if (!constraint_) return;
    constraint_->setStiffness(3, spring_.spring);
    constraint_->setDamping(3, spring_.damper);
    constraint_->setEquilibriumPoint(3, kBulletAngleSign * std::clamp(spring_.targetPosition, -180.0f, 180.0f) * kDeg2Rad);
}

void HingeJoint::setUseLimits(bool u) {
    useLimits_ = u;
    settingsChanged();
}

void HingeJoint::setLimits(const JointLimits& l) {
    limits_ = l;
    settingsChanged();
}

void HingeJoint::configure() {
    auto* c = constraint_;
    // Equal limits lock an axis; a lower limit above the upper one, as in the unlimited case
    // below, frees it.
    for (int i = 0; i < 3; ++i) c->setLimit(i, 0, 0);
    c->setLimit(4, 0, 0);
    c->setLimit(5, 0, 0);
    if (useLimits_) {
        float lo = std::clamp(limits_.min, -180.0f, 180.0f) * kDeg2Rad;
        float hi = std::clamp(limits_.max, -180.0f, 180.0f) * kDeg2Rad;
        if (lo > hi) std::swap(lo, hi);
        // Negating the angles also swaps the ends: -10..30 deg becomes -30..10.
        c->setLimit(3, -hi, -lo);  // in Bullet's sense
        c->setBounce(3, std::clamp(limits_.bounciness, 0.0f, 1.0f));
    } else {
        c->setLimit(3, 1, -1);  // free
    }
    c->enableMotor(3, useMotor_);
    c->enableSpring(3, useSpring_);
    setMotor(motor_);
    setSpring(spring_);
}

void HingeJoint::preSubstep(float) {
    if (!constraint_ || !useMotor_ || !motor_.freeSpin) return;
    // A free-spinning motor pushes up to its target speed but never holds back.
    float v = velocity(), t = motor_.targetVelocity;
    bool ahead = (t >= 0 && v > t) || (t < 0 && v < t);
    // Written in both cases, or the cap would stay at 0 once the hinge slows down. With a target
    // of 100 deg/s the torque is cut at 120 and restored at 80.
    constraint_->setMaxMotorForce(3, ahead ? 0.0f : motor_.force);
}

float HingeJoint::angle() const {
    if (!constraint_) return 0;
    // Refreshes the angles Bullet caches, which may predate the bodies' current pose.
    constraint_->calculateTransforms();
    return kBulletAngleSign * constraint_->getAngle(0) * kRad2Deg;
}

float HingeJoint::velocity() const {
    if (!constraint_ || !ownBody_) return 0;
    const btMatrix3x3& basis = ownBody_->bulletBody()->getWorldTransform().getBasis();
    // Uses the axis in its current world direction, so only the spin about the hinge counts, not
    // the tumbling of the whole assembly.
    Vec3 axisWorld = toEng(basis * toBt(basisLocal_ * Vec3(1, 0, 0)));
    Vec3 w = ownBody_->angularVelocity();
    if (boundConnected_) w -= boundConnected_->angularVelocity();
    return dot(w, axisWorld) * kRad2Deg;
}

}  // namespace eng
