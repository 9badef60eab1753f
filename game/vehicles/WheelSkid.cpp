/*
 * Decides during contact whether a wheel rolls or skids, and drives its sound, smoke and streak
 * from the answer. onCollisionStay asks skidding, which gets the collider's size from
 * colliderHalfExtents and reports the slip; that slip becomes an intensity from 0 to 1 used for
 * volume, mark opacity and smoke. lastSkid carries the streak handle from one contact step to the
 * next. fixedUpdate records the time of the step, from which the mark's forward shift is worked
 * out.
 */
#include "game/vehicles/WheelSkid.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collision.h"
#include "engine/physics/CylinderCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/vehicles/Skidmarks.h"
#include "game/vehicles/TireSmoke.h"

void WheelSkid::remapReferences(const eng::RefMap& map) {
    map.remap(rb);
    map.remap(skidmarks);
    map.remap(sphereCollider);
    map.remap(smoke);
    map.remap(skidSound);
    map.remap(tireImpact);
    map.remap(wheel);
}

void WheelSkid::awake() {
    // Gives a contact that arrives before the first fixedUpdate a sensible time to measure from.
    lastFixedUpdateTime = world().time().time;
    wheel = gameObject().getComponent<eng::RigidBody>();
    sphereCollider = gameObject().getComponent<eng::SphereCollider>();
    if (!sphereCollider) sphereCollider = gameObject().getComponent<eng::CylinderCollider>();
    // Muted and not stopped: onCollisionStay only clears the mute and sets the volume, so it
    // relies on the loop already playing.
    if (skidSound) skidSound->mute = true;
    if (!skidmarks) skidmarks = world().findObjectOfType<Skidmarks>(true);
}

// Objects woken in the same batch are not all findable while they wake.
void WheelSkid::start() {
    if (!skidmarks) skidmarks = world().findObjectOfType<Skidmarks>(true);
}

void WheelSkid::fixedUpdate() { lastFixedUpdateTime = world().time().time; }

void WheelSkid::colliderHalfExtents(float& halfHeight, float& halfWidth) const {
    halfHeight = halfWidth = 0;
    if (!sphereCollider) return;
    const eng::Transform& t = sphereCollider->transform();
    const eng::Vec3 sc = t.lossyScale();
    if (auto* s = dynamic_cast<eng::SphereCollider*>(sphereCollider)) {
        // The largest axis scale counts: radius 0.5 under a scale of (1, 2, 1) gives 1.
        const float r = s->radius() * std::max({std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z)});
        halfHeight = halfWidth = r;
        return;
    }
    if (auto* c = dynamic_cast<eng::CylinderCollider*>(sphereCollider)) {
        // Box of a cylinder: half its length along the axis's share of each
        // world axis, plus the rim's reach across.
        const eng::Vec3 local = c->direction() == 0 ? eng::Vec3::right()
                                : c->direction() == 1 ? eng::Vec3::up()
                                                      : eng::Vec3::forward();
        const eng::Vec3 a = (t.rotation() * local).normalized();
        const float axisScale = c->direction() == 0 ? sc.x : c->direction() == 1 ? sc.y : sc.z;
        const float r = c->radius() * std::max({std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z)});
        const float h = c->height() * 0.5f * std::fabs(axisScale);
        // An axis lying along the world axis gives h alone, one square to it gives r alone. With h
        // = 0.2, r = 0.5 and ai = 0.6 the reach is 0.12 + 0.4 = 0.52. The max keeps rounding that
        // pushes ai past 1 from putting a negative number under the root.
        auto reach = [&](float ai) { return h * std::fabs(ai) + r * std::sqrt(std::max(0.0f, 1 - ai * ai)); };
        halfHeight = reach(a.y);
        halfWidth = reach(a.x);
    }
}

bool WheelSkid::skidding(float& slip) const {
    slip = 0;
    if (!wheel) return false;
    const eng::Transform& t = transform();
    // Only the spin about this object's own x axis counts, and its sign is dropped.
    const float omega = std::fabs(t.inverseTransformDirection(wheel->angularVelocity()).x);
    const eng::Vec3 v = wheel->velocity();
    // The wheel's speed along the truck's heading (both in world axes).
    const eng::Vec3 heading = rb ? rb->gameObject().transform().forward() : t.forward();
    const float f = eng::dot(v, heading);
    float a = 0, b = 0;
    colliderHalfExtents(a, b);
    // The strength is measured against the wheel's whole speed, sideways motion included, while
    // the test below uses only the part along the heading.
    slip = std::fabs(omega * a - v.length());
    const float rim = omega * b;
    // At 10 m/s along the heading, a rim speed from 9 to 11 counts as rolling.
    return rim > std::fabs(f) + kSkidMargin || rim < std::fabs(f) - kSkidMargin;
}

void WheelSkid::setSmoke(bool on) {
    if (!smoke) return;
    if (on)
        smoke->playSmoke();
    else
        smoke->stopSmoke();
}

void WheelSkid::onCollisionStay(const eng::Collision& c) {
    float slip = 0;
    if (!skidding(slip)) {
        if (skidSound) skidSound->mute = true;
        // Ends the streak, so the next skid is not joined to this one across the stretch that
        // rolled.
        lastSkid = -1;
        setSmoke(false);
        return;
    }
    // A setting of zero or less falls back to 20, which also avoids a division by zero. With 20, a
    // slip of 5 gives an intensity of 0.25 and one of 30 is capped at 1.
    const float full = fullIntensitySlip > 0 ? fullIntensitySlip : MaxSkidIntensity;
    const float intensity = std::min(slip / full, 1.0f);
    if (skidSound) {
        skidSound->mute = false;
        skidSound->volume = intensity * kSoundShare;
    }
    // Marks are fixed world points and would be left behind by a moving body, so only a surface
    // without a rigid body takes them.
    if (!c.rigidbody && c.contactCount > 0 && skidmarks) {
        const eng::ContactPoint& p = c.contact(0);
        const eng::Vec3 chassisV = rb ? rb->velocity() : eng::Vec3::zero();
        // Moves the contact on by the chassis's travel since the last step: 20 m/s over 0.01 s
        // shifts it 0.2 m.
        const eng::Vec3 point = p.point + chassisV * (world().time().time - lastFixedUpdateTime);
        lastSkid = skidmarks->AddSkidMark(point, p.normal, intensity, lastSkid);
    }
    setSmoke(intensity > kSmokeIntensity);
}

// lastSkid is kept here. If the wheel comes down skidding, the ring decides by distance whether
// the new point joins the old streak.
void WheelSkid::onCollisionExit(const eng::Collision&) {
    if (skidSound) skidSound->mute = true;
    setSmoke(false);
}

void WheelSkid::onCollisionEnter(const eng::Collision&) {
    if (!tireImpact) return;
    // Stopped first, so a new contact starts the sound afresh even while the last one is still
    // playing.
    tireImpact->stop();
    tireImpact->play();
}
