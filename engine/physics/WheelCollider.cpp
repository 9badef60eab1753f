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

namespace {

struct TyreInput {
    btRigidBody* body;
    Vec3 r;           // contact point from the centre of mass
    Vec3 forward;     // rolling direction in the ground plane
    Vec3 sideways;    // across it
    float vf, vs;     // contact point speed along them, m/s
    float af, as;     // gravity's pull along them this substep, m/s^2
    float rim;        // wheel surface speed, m/s
    float load;       // N
    float share;      // 1 / grounded wheels of the body
    float h;          // s
    float radius, inertia;
    float brakeLeft;  // rad/s of spin change the brake can still hold back this substep
};

struct TyreForce {
    float fx = 0, fy = 0, forwardSlip = 0, sidewaysSlip = 0;
    bool locked = false;  // the brake holds the wheel: the ground cannot turn it
};

float effectiveMass(btRigidBody* b, const Vec3& r, const Vec3& d) {
    Vec3 rd = cross(r, d);
    float k = b->getInvMass() + dot(rd, toEng(b->getInvInertiaTensorWorld() * toBt(rd)));
    return k > 0 ? 1.0f / k : 0.0f;
}

// Full grip below the curve's peak, the curve's value beyond it.
float grip(const WheelFrictionCurve& c, float slip) {
    return std::fabs(slip) < c.extremumSlip ? c.extremumValue * std::max(c.stiffness, 0.0f) : c.evaluate(slip);
}

// The forces that would cancel the slip within this substep (shared among the
// body's grounded wheels), bounded by the friction curves and a friction circle.
TyreForce tyreForce(const TyreInput& in, const WheelFrictionCurve& fwd, const WheelFrictionCurve& side) {
    TyreForce t;
    t.forwardSlip = (in.vf - in.rim) / std::max(std::fabs(in.vf), kMinSlipSpeed);
    t.sidewaysSlip = std::atan2(in.vs, std::max(std::fabs(in.vf), kMinSlipSpeed));
    // Together the grounded wheels carry the body's mass; one wheel alone can
    // move no more than the mass the body shows at its contact point.
    const float massShare = in.body->getInvMass() > 0 ? in.share / in.body->getInvMass() : 0.0f;
    float mf = std::min(effectiveMass(in.body, in.r, in.forward), massShare);
    float ms = std::min(effectiveMass(in.body, in.r, in.sideways), massShare);
    float fxMax = in.load * grip(fwd, t.forwardSlip);
    float fyMax = in.load * grip(side, t.sidewaysSlip);
    // Cancel the slip the contact would have at the end of the substep, gravity
    // included, so a car parked on a slope stays put. A wheel the brake holds
    // takes the whole slip on the body; a free one shares it with its spin.
    const float vfEnd = in.vf + in.af * in.h, vsEnd = in.vs + in.as * in.h;
    float fxLocked = std::clamp((in.rim - vfEnd) * mf / in.h, -fxMax, fxMax);
    t.locked = in.brakeLeft > 0 && std::fabs(fxLocked) * in.radius * in.h / in.inertia <= in.brakeLeft;
    float fxEq = t.locked ? fxLocked
               : mf > 0  ? (in.rim - vfEnd) / (in.h * (in.radius * in.radius / in.inertia + 1.0f / mf))
                         : 0.0f;
    float fyEq = -vsEnd * ms / in.h;
    t.fx = std::clamp(fxEq, -fxMax, fxMax);
    t.fy = std::clamp(fyEq, -fyMax, fyMax);
    float limit = std::max(fxMax, fyMax), total = std::hypot(t.fx, t.fy);
    if (total > limit && total > 0) {
        t.fx *= limit / total;
        t.fy *= limit / total;
    }
    return t;
}

}  // namespace

float WheelCollider::suspensionForce(float extensionRate) const {
    const JointSpring& sp = suspensionSpring_;
    float rest = suspensionDistance_ * (1.0f - sp.targetPosition);
    float bottomed = std::max(radius_ - probeDistance_, 0.0f);
    float fs = sp.spring * (rest - extension_) - sp.damper * extensionRate + kBumpStop * sp.spring * bottomed;
    return std::max(fs, 0.0f);  // pushes only
}

float WheelCollider::brake(float capacity) {
    if (std::fabs(omega_) <= capacity) {
        float left = capacity - std::fabs(omega_);
        omega_ = 0;
        return left;
    }
    omega_ -= std::copysign(capacity, omega_);
    return 0;
}

void WheelCollider::applyForces(float h) {
    RigidBody* rb = attachedRigidbody();
    if (!rb || !rb->bulletBody()) return;
    btRigidBody* b = rb->bulletBody();
    const float inertia = 0.5f * mass_ * radius_ * radius_;
    omega_ += motorTorque_ / inertia * h;
    float brakeLeft = brake(brakeTorque_ / inertia * h);
    if (!grounded_) {
        extension_ = suspensionDistance_;
        hit_ = WheelHit{};
        spinAngle_ = std::fmod(spinAngle_ + omega_ * h * kRad2Deg, 360.0f);
        return;
    }
    const Vec3 n = hit_.normal, up = probeUp_;
    extension_ = std::clamp(probeDistance_ - radius_, 0.0f, suspensionDistance_);
    const Vec3 r = hit_.point - toEng(b->getCenterOfMassPosition());
    Vec3 vRel = toEng(b->getVelocityInLocalPoint(toBt(r)));
    RigidBody* ground = hit_.collider ? hit_.collider->attachedRigidbody() : nullptr;
    if (ground && ground->bulletBody()) vRel -= ground->getPointVelocity(hit_.point);
    const float fs = suspensionForce(dot(vRel, up));

    TyreInput in;
    in.body = b;
    in.r = r;
    in.forward = probeForward_ - n * dot(probeForward_, n);
    in.forward = in.forward.sqrLength() > 1e-8f ? in.forward.normalized() : anyPerpendicular(n);
    in.sideways = cross(n, in.forward);
    in.vf = dot(vRel, in.forward);
    in.vs = dot(vRel, in.sideways);
    const Vec3 g = toEng(b->getGravity());
    in.af = dot(g, in.forward);
    in.as = dot(g, in.sideways);
    in.rim = omega_ * radius_;
    in.load = fs;
    in.share = 1.0f / static_cast<float>(std::max(rb->groundedWheels_, 1));
    in.h = h;
    in.radius = radius_;
    in.inertia = inertia;
    in.brakeLeft = brakeLeft;
    TyreForce t = tyreForce(in, forwardFriction_, sidewaysFriction_);
    if (!t.locked) {
        omega_ -= t.fx * radius_ / inertia * h;  // the ground turns the wheel back
        brake(brakeLeft);
    }
    spinAngle_ = std::fmod(spinAngle_ + omega_ * h * kRad2Deg, 360.0f);

    Vec3 force = up * fs + in.forward * t.fx + in.sideways * t.fy;
    b->applyForce(toBt(force), toBt(r));
    if (ground && ground->bulletBody() && !ground->isKinematic()) {
        btRigidBody* g = ground->bulletBody();
        g->applyForce(toBt(-force), toBt(hit_.point) - g->getCenterOfMassPosition());
    }
    hit_.force = fs;
    hit_.forwardSlip = t.forwardSlip;
    hit_.sidewaysSlip = t.sidewaysSlip;
    hit_.forwardDir = in.forward;
    hit_.sidewaysDir = in.sideways;
}

}  // namespace eng
