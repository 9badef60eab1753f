// The motorbike's physics step: input, gearbox, brake and grip, boost,
// engine speed and torque, wheels and axles, tyre effects, engine sound.
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/World.h"
#include "game/vehicles/bike/BikeControlMivo.h"
#include "game/vehicles/bike/BikeMath.h"

namespace td {

using namespace bikemath;

namespace {

constexpr float kSpeedFactor = 2.7f;  // the bike's speed per m/s

bool finite(const eng::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float axis(const eng::Input& in, const char* name) {
    float v = in.getAxis(name);
    if (std::isfinite(v)) return std::clamp(v, -1.0f, 1.0f);
    eng::Log::error(std::string("bike: input axis \"") + name + "\" is not a number; reading 0");
    return 0;
}

void setCom(eng::RigidBody& rb, const eng::Vec3& c) {
    if (rb.centerOfMass() != c) rb.setCenterOfMass(c);
}

void setVolume(eng::AudioSource* s, float target, float t) {
    if (s) s->volume = Blend(s->volume, target, t);
}

void emission(eng::ParticleSystem* p, float target, float t) {
    if (p) p->emissionRate = Blend(p->emissionRate, target, t);
}

}  // namespace

void BikeControlMivo::readInput() {
    if (!activeControl) {
        shift = brake = false;
        steer = accel = 0;
        return;
    }
    // Touch mode leaves shift and brake at the values set elsewhere, so moving the clearing lines
    // above this branch would undo them. A non-zero accelFwd wins over accelBack.
    if (controlMode == ControlMode::touch) {
        accel = accelFwd != 0 ? accelFwd : accelBack;
        if (!std::isfinite(accel)) accel = 0;
        // A change of at most 0.07 takes steer from 0 to full lock in 15 physics steps; a
        // non-finite amount leaves steer where it was.
        if (std::isfinite(steerAmount)) steer = MoveToward(steer, std::clamp(steerAmount, -1.0f, 1.0f), 0.07f);
        return;
    }
    shift = brake = false;
    accel = 0;
    eng::Input* in = input();
    if (crash || !in) {
        if (crash) steer = 0;
        return;
    }
    steer = MoveToward(steer, axis(*in, "Horizontal"), 0.1f);
    accel = axis(*in, "Vertical");
    brake = in->getButton("Jump");
    shift = in->getKey(eng::Key::LeftShift) || in->getKey(eng::Key::RightShift) || in->padButton(eng::PadButton::X);
}

// Gear 0 is reverse and gear 1 the first forward gear. The first two cases handle changes of
// direction and also catch the call while the bike is still too fast: in gear 1 at speed 30 with
// accel -1, nothing shifts until speed falls below 1.
void BikeControlMivo::automaticGearbox() {
    if (!bikeSetting.automaticGear) return;
    if (currentGear == 1 && accel < 0) {
        if (speed < 1) ShiftDown();
    } else if (currentGear == 0 && accel > 0) {
        if (speed < 5) ShiftUp();
    } else if (motorRPM > bikeSetting.shiftUpRPM && accel > 0 && speed > 10 && !brake) {
        ShiftUp();
    } else if (motorRPM < bikeSetting.shiftDownRPM && currentGear >= 2) {
        ShiftDown();
    }
}

// Sorts the wheel into braking, left alone or free. slip and w_rotate are shared by both wheels:
// slip above 1 later softens the rear tyre's friction, and w_rotate is the last angle a free wheel
// recorded, written back while braking so that the drawn spin does not build up. Setting wantedRPM
// to 0 also makes driveWheels cut the torque of a wheel that still turns.
void BikeControlMivo::brakeAndGrip(WheelComponent& w, size_t index) {
    const bool rear = index == 1;
    bool braking = false;
    if (brake && accel > 0 && rear) {
        slip = Blend(slip, bikeSetting.slipBrake, accel * 0.01f);
        braking = true;
    } else if ((brake && accel <= 0 && rear) || (brake && accel < 0) || (accel < 0 && !brake)) {
        slip = Blend(slip, 1, speed > 1 ? 0.002f : 0.02f);
        braking = true;
    } else if (brake && accel >= 0) {
        return;  // the front wheel while braking with the throttle open or closed
    } else {
        // With no throttle a fixed brake torque brings a coasting bike to rest; opening the
        // throttle must clear it, since the wheel collider keeps the last value set.
        w.collider->setBrakeTorque(accel == 0 ? 3000.0f : 0.0f);
        slip = Blend(slip, 1, 0.02f);
        w_rotate = w.rotation;
        return;
    }
    if (braking) {
        wantedRPM = 0;
        w.collider->setBrakeTorque(bikeSetting.brakePower);
        w.rotation = w_rotate;
    }
}

// fixedUpdate calls this once per wheel, so with two wheels a charge of 100 drains in about 5 s
// and refills in about 10 s. shifmotor is the lockout: it drops once the charge is found at 0 and
// returns above 20, so holding shift on an empty charge cannot make the boost flicker from call to
// call.
void BikeControlMivo::boost(float dt) {
    if (shift && currentGear >= 2 && speed > 50 && shifmotor) {
        shifting = true;
        if (powerShift == 0) shifmotor = false;
        powerShift = MoveToward(powerShift, 0, dt * 10);
        if (eng::AudioSource* n = bikeSounds.nitro) {
            n->volume = Blend(n->volume, 1, dt * 10);
            if (!n->isPlaying()) n->play();
        }
        curTorque = powerShift > 0 ? bikeSetting.shiftPower : bikeSetting.bikePower;
        float flame = powerShift > 0 ? 50.0f : 0.0f;
        emission(bikeParticles.shiftParticle1, flame, dt * 10);
        emission(bikeParticles.shiftParticle2, flame, dt * 10);
    } else {
        shifting = false;
        if (powerShift > 20) shifmotor = true;
        if (eng::AudioSource* n = bikeSounds.nitro) {
            n->volume = MoveToward(n->volume, 0, dt * 2);
            if (n->volume == 0 && n->isPlaying()) n->stop();
        }
        powerShift = MoveToward(powerShift, 100, dt * 5);
        curTorque = bikeSetting.bikePower;
        emission(bikeParticles.shiftParticle1, 0, dt * 10);
        emission(bikeParticles.shiftParticle2, 0, dt * 10);
    }
}

// The effect object is made on the wheel's first contact and then reused, parented to the bike so
// that it travels along. The ground's tag picks the clip, the colour and whether plain rolling
// makes effects; later hitGround entries with the same tag override earlier ones.
void BikeControlMivo::tyreEffects(WheelComponent& w, size_t index, const eng::Collider* ground, float sidewaysSlip,
                                  float dt) {
    eng::GameObject* tmpl = bikeParticles.brakeParticlePrefab;
    if (!tmpl) return;
    eng::GameObject*& fx = Particle[index];
    if (!fx) {
        fx = &world().instantiate(*tmpl, w.wheel->transform().position(), eng::Quat::identity());
        fx->setName("WheelParticle");
        fx->transform().setParent(&transform(), true);
        fx->addComponent<eng::AudioSource>().playOnAwake = false;
    }
    eng::AudioSource* audio = fx->getComponent<eng::AudioSource>();
    eng::ParticleSystem* ps = fx->getComponentInChildren<eng::ParticleSystem>(true);
    const float side = std::fabs(sidewaysSlip);
    bool surfaceGrounded = false;
    const std::string& tag = ground ? ground->gameObject().tag() : std::string();
    for (const HitGround& g : bikeSetting.hitGround) {
        if (g.tag != tag) continue;
        if ((brake || side > 0.5f) && speed > 1) {
            if (audio) audio->clip = g.brakeSound;
        } else if (audio && audio->clip != g.groundSound && !audio->isPlaying()) {
            audio->clip = g.groundSound;
        }
        if (ps) ps->startColor = g.brakeColor;
        surfaceGrounded = g.grounded;
    }
    auto on = [&](float volume) {
        if (audio) {
            audio->volume = volume;
            if (!audio->isPlaying() && audio->clip) audio->play();
        }
        if (ps && !ps->isPlaying()) ps->play();
    };
    if (surfaceGrounded && speed > 5 && !brake) {
        on(0.5f);
        return;
    }
    const bool sliding = brake || side > 0.6f;
    const float d = sliding ? speed : 0.0f;
    // A sliding front wheel with accel at 0 or above matches neither branch, so its effects keep
    // the state they had. Volume grows with speed: 30 gives 0.5, 60 and above give 1.
    if (d > 1 && (accel < 0 || (sliding && index == 1))) {
        on(std::clamp(speed / 60, 0.0f, 1.0f));
    } else if (d <= 1) {
        if (ps && ps->isPlaying()) ps->stop();
        if (audio) audio->volume = Blend(audio->volume, 0, dt * 10);
    }
}

void BikeControlMivo::groundContact(WheelComponent& w, size_t index, float dt) {
    eng::WheelHit hit;
    w.collider->getGroundHit(hit);
    tyreEffects(w, index, hit.collider, hit.sidewaysSlip, dt);
    if (w.axle) {
        const eng::Vec3 up = transform().up();
        // Lowers the axle by the gap between tyre and ground: with the wheel centre 0.40 above the
        // hit point and a radius of 0.35 it moves down 0.05. The clamp keeps it within the
        // suspension travel, but a NaN passes through a clamp, hence the test before writing.
        float h = w.axle->transform().localPosition().y -
                  (dot(w.wheel->transform().position() - hit.point, up) - w.collider->radius());
        const float travel = bikeWheels.setting.Distance;
        h = std::clamp(h, w.startPos.y - travel, w.startPos.y + travel);
        eng::Vec3 lp = w.axle->transform().localPosition();
        if (std::isfinite(h)) w.axle->transform().setLocalPosition({lp.x, h, lp.z});
    }
    myRigidbody->setAngularDrag(crash ? 0.0f : 10.0f);
    grounded = true;
    setSkidmarks(w, true);
}

void BikeControlMivo::noGroundContact(WheelComponent& w, size_t index, bool anyGrounded) {
    grounded = false;
    setSkidmarks(w, false);
    if (eng::GameObject* fx = Particle[index])
        if (auto* ps = fx->getComponentInChildren<eng::ParticleSystem>(true); ps && ps->isPlaying()) ps->stop();
    if (w.axle) {
        eng::Vec3 lp = w.axle->transform().localPosition();
        w.axle->transform().setLocalPosition({lp.x, w.startPos.y - bikeWheels.setting.Distance, lp.z});
    }
    if (!anyGrounded) {
        setCom(*myRigidbody, {0, 0.2f, 0});
        myRigidbody->setAngularDrag(1);
        if (index == 1) myRigidbody->addForce({0, -10000, 0});  // once per step, not per wheel
    }
}

void BikeControlMivo::driveWheels() {
    const float ratio = gearRatio();
    const float torque = curTorque * ratio * efficiencyAt(motorRPM);
    for (WheelComponent& w : wheels) {
        eng::WheelCollider& c = *w.collider;
        if (w.drive) {
            // wantedRPM acts as the rev limit: a wheel turning faster gets no torque until it
            // slows or the throttle raises the limit.
            if (std::fabs(c.rpm()) > std::fabs(wantedRPM)) {
                c.setMotorTorque(0);
            } else if (brake || accel == 0 || NeutralGear) {
                c.setMotorTorque(0);
            } else if ((speed < bikeSetting.LimitForwardSpeed && currentGear >= 1) ||
                       (speed < bikeSetting.LimitBackwardSpeed && currentGear == 0)) {
                // Carries over 90% of the present torque, so a constant 50 builds up as 50, 95,
                // 135.5 and on towards 500; a cut to 0 restarts the build-up.
                c.setMotorTorque(torque + 0.9f * c.motorTorque());
            } else {
                c.setMotorTorque(0);
                c.setBrakeTorque(2000);
            }
        }
        // Steering narrows with speed: with maxSteerAngle 30, speed 60 gives k = 2 and half the
        // angle. maxSteerAngle must be at least 1, or the clamp's bounds are reversed.
        const float k = std::clamp(speed / bikeSetting.maxSteerAngle, 1.0f, bikeSetting.maxSteerAngle);
        c.setSteerAngle(steer * w.maxSteer / k);
    }
}

void BikeControlMivo::engineSound() {
    const BikeSetting& s = bikeSetting;
    // Gives 1.2 at idleRPM and 2.2 at shiftUpRPM, so the two settings must differ.
    Pitch = std::clamp(1.2f + (motorRPM - s.idleRPM) / (s.shiftUpRPM - s.idleRPM), 1.0f, 10.0f);
    shiftTime = MoveToward(shiftTime, 0, 0.1f);
    BikeSounds& b = bikeSounds;
    if (Pitch != 1 && currentGear != 0) {
        setVolume(b.IdleEngine, 1.8f - Pitch, 0.1f);
        // PitchDelay is the pitch last stored here, so rising revs or an open throttle bring in
        // the high engine sound, except while shiftTime still counts down.
        if ((Pitch > PitchDelay || accel > 0) && shiftTime == 0) {
            setVolume(b.LowEngine, 0, 0.2f);
            setVolume(b.HighEngine, 1, 0.2f);
        } else {
            setVolume(b.LowEngine, 1, 0.2f);
            setVolume(b.HighEngine, 0, 0.2f);
        }
        for (eng::AudioSource* a : {b.LowEngine, b.HighEngine})
            if (a) a->pitch = std::clamp(Pitch, eng::AudioSource::kMinPitch, eng::AudioSource::kMaxPitch);
        PitchDelay = Pitch;
    } else {
        setVolume(b.IdleEngine, 1, 0.1f);
        setVolume(b.LowEngine, 0.5f, 0.1f);
        setVolume(b.HighEngine, 0, 0.1f);
    }
    // The idle target of 1.8 - Pitch turns negative once Pitch passes 1.8, so the volumes are
    // brought back into 0..1 here.
    for (eng::AudioSource* a : {b.IdleEngine, b.LowEngine, b.HighEngine})
        if (a) a->volume = std::clamp(a->volume, 0.0f, 1.0f);
}

// The order matters: input feeds the gearbox, the wheel loop updates slip, wantedRPM and
// curTorque, and motorRPM, wheel torque and sound are worked out from those afterwards.
void BikeControlMivo::fixedUpdate() {
    if (!ready_) return;
    const float dt = world().time().fixedDeltaTime;
    eng::RigidBody& rb = *myRigidbody;
    eng::Vec3 v = rb.velocity();
    if (!finite(v) || !finite(rb.position())) {
        eng::Log::error("bike " + gameObject().name() + ": lost its footing (non-finite motion); put back at rest");
        rb.setVelocity({});
        rb.setAngularVelocity({});
        rb.setPosition(finite(lastGoodPosition_) ? lastGoodPosition_ : eng::Vec3{});
        v = {};
    } else {
        lastGoodPosition_ = rb.position();
    }
    speed = v.length() * kSpeedFactor;
    if (crash) {
        rb.setConstraints(eng::RigidbodyConstraints::None);
        setCom(rb, {});
    } else {
        rb.setConstraints(eng::RigidbodyConstraints::FreezeRotationZ);
        setCom(rb, bikeSetting.shiftCentre);
    }
    readInput();
    const float glow = accel < 0 || speed < 1 ? 8.0f : 0.0f;
    for (eng::Light* l : bikeLights.brakeLights)
        if (l) l->intensity = Blend(l->intensity, glow, 0.1f);
    automaticGearbox();
    // Holding back in reverse gives a negative accel, which brakeAndGrip would take as braking, so
    // it is flipped into throttle. Past the limit, 20 when gears[0] is -2, the flip stops and the
    // bike brakes. Backward is set only near standstill, so a bike still rolling in gear 0 brakes
    // first.
    if (speed < 1) Backward = true;
    if (currentGear != 0) Backward = false;
    else if (Backward && speed < bikeSetting.gears[0] * -10) accel = -accel;
    // Settles at ten times 550 * accel: 5500 at full throttle, 2750 at half.
    wantedRPM = 0.9f * wantedRPM + 550 * accel;

    // Read before the loop, which switches the wheel colliders off on a crash, so both wheels work
    // from one answer.
    const bool anyGrounded = wheels[0].collider->isGrounded() || wheels[1].collider->isGrounded();
    float rpmSum = 0;
    int driven = 0;
    for (size_t i = 0; i < wheels.size(); ++i) {
        WheelComponent& w = wheels[i];
        eng::WheelCollider& c = *w.collider;
        if (w.drive) {
            if (NeutralGear) rpmSum += bikeSetting.idleRPM * 2 * accel;
            else if (brake && currentGear <= 1) rpmSum += accel * bikeSetting.idleRPM;
            else rpmSum += c.rpm();
            ++driven;
        }
        if (c.enabled() == crash) c.setEnabled(!crash);
        if (auto* body = w.wheel->getComponent<eng::Collider>(); body && body->enabled() != crash) body->setEnabled(crash);
        brakeAndGrip(w, i);
        if (i == 1) {
            eng::WheelFrictionCurve f = c.forwardFriction(), s = c.sidewaysFriction();
            // Slip 2 halves the rear tyre's stiffness; the floor avoids dividing by zero.
            f.stiffness = s.stiffness = bikeSetting.stiffness / std::max(slip, 1e-3f);
            c.setForwardFriction(f);
            c.setSidewaysFriction(s);
        }
        boost(dt);
        // rpm * 6 is degrees per second: 600 rpm over 0.02 s adds 72. fmod keeps the sign, so
        // backward turning needs the 360 added.
        w.rotation = std::fmod(w.rotation + dt * c.rpm() * 360 / 60, 360.0f);
        if (w.rotation < 0) w.rotation += 360;
        w.wheel->transform().setLocalRotation(eng::Quat::axisAngle(eng::Vec3::right(), w.rotation));
        const bool contact = c.isGrounded() && (i == 1 || Wheelie == 0);
        if (contact) groundContact(w, i, dt);
        else noGroundContact(w, i, anyGrounded);
    }
    float r = driven >= 2 ? rpmSum / static_cast<float>(driven) : rpmSum;
    // Engine speed moves 5% per step towards the geared wheel speed; fabs keeps it positive in
    // reverse.
    motorRPM = 0.95f * motorRPM + 0.05f * std::fabs(r * gearRatio());
    if (!std::isfinite(motorRPM)) motorRPM = 0;
    if (motorRPM > 5500) motorRPM = 5200;
    driveWheels();
    engineSound();
}

}  // namespace td
