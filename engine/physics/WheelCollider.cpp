#include "engine/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/ShapeChecks.h"
#include "engine/scene/GameObject.h"

namespace eng {

namespace {
constexpr float kMinSlipSpeed = 0.5f;  // m/s, slip ratios are taken against at least this speed
constexpr float kBumpStop = 10.0f;     // spring rate multiplier once the suspension is bottomed out

float finiteNonNegative(float v, float fallback) { return std::isfinite(v) && v >= 0 ? v : fallback; }
}  // namespace

float WheelFrictionCurve::evaluate(float slip) const {
    float s = std::fabs(slip);
    float v;
    if (s <= extremumSlip) {
        v = extremumSlip > 0 ? extremumValue * s / extremumSlip : extremumValue;
    } else if (s < asymptoteSlip) {
        float t = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
        t = t * t * (3 - 2 * t);
        v = extremumValue + (asymptoteValue - extremumValue) * t;
    } else {
        v = asymptoteValue;
    }
    return std::max(v, 0.0f) * std::max(stiffness, 0.0f);
}

WheelCollider::WheelCollider() { extension_ = suspensionDistance_; }

void WheelCollider::setRadius(float r) { radius_ = positiveSize(r, "wheel radius"); }

void WheelCollider::setMass(float kg) {
    if (!std::isfinite(kg) || kg <= 0) {
        Log::error("physics: invalid wheel mass, using 1 kg");
        kg = 1;
    }
    mass_ = kg;
}

void WheelCollider::setSuspensionDistance(float m) { suspensionDistance_ = finiteNonNegative(m, 0); }

void WheelCollider::setSuspensionSpring(const JointSpring& s) {
    suspensionSpring_.spring = finiteNonNegative(s.spring, 0);
    suspensionSpring_.damper = finiteNonNegative(s.damper, 0);
    suspensionSpring_.targetPosition = std::isfinite(s.targetPosition) ? clamp01(s.targetPosition) : 0.5f;
}

void WheelCollider::setBrakeTorque(float nm) { brakeTorque_ = finiteNonNegative(nm, 0); }

float WheelCollider::rpm() const { return omega_ * 60.0f / (2.0f * kPi); }

float WheelCollider::compression() const { return suspensionDistance_ - extension_; }

bool WheelCollider::getGroundHit(WheelHit& hit) const {
    if (!grounded_) {
        hit = WheelHit{};
        return false;
    }
    hit = hit_;
    return true;
}

void WheelCollider::getWorldPose(Vec3& pos, Quat& rot) const {
    const Transform& t = transform();
    Quat r = t.rotation();
    Vec3 up = r * Vec3::up();
    pos = t.position() + r * center_ - up * extension_;
    rot = (r * Quat::axisAngle(Vec3::up(), steerAngle_) * Quat::axisAngle(Vec3::right(), spinAngle_)).normalized();
}

void WheelCollider::resetContact() {
    grounded_ = false;
    hit_ = WheelHit{};
    extension_ = suspensionDistance_;
}

void WheelCollider::onEnable() {
    Collider::onEnable();
    omega_ = 0;
    resetContact();
    if (world_) world_->bullet().addWheel(*this);
}

void WheelCollider::onDisable() {
    if (world_) world_->bullet().removeWheel(*this);
    resetContact();
    Collider::onDisable();
}

void WheelCollider::probe(BulletWorld& bw) {
    RigidBody* rb = attachedRigidbody();
    if (!rb || !rb->bulletBody()) {
        resetContact();
        return;
    }
    const btTransform& bt = rb->bulletBody()->getWorldTransform();
    Quat bodyRot = rotationOf(bt);
    Vec3 bodyPos = toEng(bt.getOrigin()) - bodyRot * rb->comLocal();
    // This object's pose relative to the body object (fixed between steps).
    const Transform& wt = transform();
    const Transform& rt = rb->transform();
    Quat inv = rt.rotation().inverse();
    Quat wheelRot = bodyRot * (inv * wt.rotation());
    Vec3 wheelPos = bodyPos + bodyRot * (inv * (wt.position() - rt.position()));
    probeCentre_ = wheelPos + wheelRot * center_;
    probeUp_ = wheelRot * Vec3::up();
    probeForward_ = Quat::axisAngle(probeUp_, steerAngle_) * (wheelRot * Vec3::forward());
    RaycastHit h;
    grounded_ = bw.raycast(probeCentre_, -probeUp_, h, suspensionDistance_ + radius_, groundMask_, false, rb);
    if (!grounded_) return;
    hit_.collider = h.collider;
    hit_.point = h.point;
    hit_.normal = h.normal;
    probeDistance_ = h.distance;
    ++rb->groundedWheels_;
}

void WheelCollider::applyForces(float h) {
    RigidBody* rb = attachedRigidbody();
    if (!rb || !rb->bulletBody()) return;
    btRigidBody* b = rb->bulletBody();
    const float inertia = 0.5f * mass_ * radius_ * radius_;
    omega_ += motorTorque_ / inertia * h;
    auto brake = [&] {
        float d = brakeTorque_ / inertia * h;
        omega_ = std::fabs(omega_) <= d ? 0.0f : omega_ - std::copysign(d, omega_);
    };
    if (!grounded_) {
        extension_ = suspensionDistance_;
        hit_ = WheelHit{};
        brake();
        spinAngle_ = std::fmod(spinAngle_ + omega_ * h * kRad2Deg, 360.0f);
        return;
    }
    const Vec3 n = hit_.normal, up = probeUp_;
    extension_ = std::clamp(probeDistance_ - radius_, 0.0f, suspensionDistance_);
    float bottomed = std::max(radius_ - probeDistance_, 0.0f);

    const Vec3 com = toEng(b->getCenterOfMassPosition());
    const Vec3 r = hit_.point - com;
    Vec3 vRel = toEng(b->getVelocityInLocalPoint(toBt(r)));
    RigidBody* ground = hit_.collider ? hit_.collider->attachedRigidbody() : nullptr;
    if (ground && ground->bulletBody()) vRel -= ground->getPointVelocity(hit_.point);

    // Suspension: a spring towards the target extension, pushing only.
    const JointSpring& sp = suspensionSpring_;
    float rest = suspensionDistance_ * (1.0f - sp.targetPosition);
    float extensionRate = dot(vRel, up);
    float fs = sp.spring * (rest - extension_) - sp.damper * extensionRate + kBumpStop * sp.spring * bottomed;
    fs = std::max(fs, 0.0f);

    // Tyre: directions in the ground plane.
    Vec3 f = probeForward_ - n * dot(probeForward_, n);
    f = f.sqrLength() > 1e-8f ? f.normalized() : anyPerpendicular(n);
    Vec3 s = cross(n, f);
    float vf = dot(vRel, f), vs = dot(vRel, s);
    float rim = omega_ * radius_;
    float forwardSlip = (vf - rim) / std::max(std::fabs(vf), kMinSlipSpeed);
    float sidewaysSlip = std::atan2(vs, std::max(std::fabs(vf), kMinSlipSpeed));

    // Forces that would cancel the slip within this substep, shared among the
    // body's grounded wheels, bounded by the friction curves (full grip below the peak).
    const btMatrix3x3& invI = b->getInvInertiaTensorWorld();
    auto effectiveMass = [&](const Vec3& d) {
        Vec3 rd = cross(r, d);
        float k = b->getInvMass() + dot(rd, toEng(invI * toBt(rd)));
        return k > 0 ? 1.0f / k : 0.0f;
    };
    float share = 1.0f / static_cast<float>(std::max(rb->groundedWheels_, 1));
    float mf = effectiveMass(f) * share, ms = effectiveMass(s) * share;
    auto grip = [](const WheelFrictionCurve& c, float slip) {
        return std::fabs(slip) < c.extremumSlip ? c.extremumValue * std::max(c.stiffness, 0.0f) : c.evaluate(slip);
    };
    float fxMax = fs * grip(forwardFriction_, forwardSlip);
    float fyMax = fs * grip(sidewaysFriction_, sidewaysSlip);
    float fxEq = mf > 0 ? (rim - vf) / (h * (radius_ * radius_ / inertia + 1.0f / mf)) : 0.0f;
    float fyEq = -vs * ms / h;
    float fx = std::clamp(fxEq, -fxMax, fxMax);
    float fy = std::clamp(fyEq, -fyMax, fyMax);
    float limit = std::max(fxMax, fyMax), total = std::hypot(fx, fy);
    if (total > limit && total > 0) {
        fx *= limit / total;
        fy *= limit / total;
    }
    omega_ -= fx * radius_ / inertia * h;
    brake();
    spinAngle_ = std::fmod(spinAngle_ + omega_ * h * kRad2Deg, 360.0f);

    Vec3 force = up * fs + f * fx + s * fy;
    b->applyForce(toBt(force), toBt(r));
    if (ground && ground->bulletBody() && !ground->isKinematic()) {
        btRigidBody* g = ground->bulletBody();
        g->applyForce(toBt(-force), toBt(hit_.point) - g->getCenterOfMassPosition());
    }
    hit_.force = fs;
    hit_.forwardSlip = forwardSlip;
    hit_.sidewaysSlip = sidewaysSlip;
    hit_.forwardDir = f;
    hit_.sidewaysDir = s;
}

}  // namespace eng
