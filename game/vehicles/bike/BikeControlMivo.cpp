// Creation, gear changes and the per-frame work of the motorbike; the
// physics step is in BikeControlStep.cpp.
#include "game/vehicles/bike/BikeControlMivo.h"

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
#include "game/vehicles/Skidmarks_Mivo.h"
#include "game/vehicles/WheelSkidmarks.h"
#include "game/vehicles/bike/BikeMath.h"

namespace td {

using namespace bikemath;

// Entries 7 and 8 hold the peak, 1.0, which covers 1750 up to 2250 rpm at 250 rpm per entry. The
// last of the 22 entries starts at 5250 rpm.
const std::vector<float>& BikeControlMivo::defaultEfficiencyTable() {
    static const std::vector<float> table{0.6f, 0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f, 1.0f, 1.0f, 0.95f, 0.8f,
                                          0.7f, 0.6f,  0.5f, 0.45f, 0.4f, 0.36f, 0.33f, 0.3f, 0.2f,  0.1f, 0.05f};
    return table;
}

namespace {

bool finite(float v) { return std::isfinite(v); }

// A setting outside its range goes back to its default with one log line.
void keep(const std::string& bike, const char* field, float& v, float fallback, bool ok) {
    // The range tests of the callers let infinity pass where there is no upper bound, so
    // finiteness is tested here as well.
    if (ok && finite(v)) return;
    eng::Log::error("bike " + bike + ": " + field + " " + std::to_string(v) + " is out of range; using " +
                    std::to_string(fallback));
    v = fallback;
}

}  // namespace

// Repairs the settings in place before any wheel is built from them. The order of the rpm checks
// matters: the up-shift limit is tested against the idle speed already repaired, and the
// down-shift limit against the repaired up-shift limit.
void BikeControlMivo::checkSettings() {
    const std::string& n = gameObject().name();
    const BikeSetting d;
    BikeSetting& s = bikeSetting;
    // Index 0 is reverse and has to be negative; at least one positive forward ratio must follow.
    // One bad ratio replaces the whole gearbox, so default and custom ratios never mix.
    bool gearsOk = s.gears.size() >= 2 && finite(s.gears[0]) && s.gears[0] < 0;
    for (size_t i = 1; gearsOk && i < s.gears.size(); ++i) gearsOk = finite(s.gears[i]) && s.gears[i] > 0;
    if (!gearsOk) {
        eng::Log::error("bike " + n + ": gear ratios must be one negative reverse and positive forward gears; "
                        "using the default gearbox");
        s.gears = d.gears;
    }
    bool tableOk = !efficiencyTable.empty();
    for (float e : efficiencyTable) tableOk = tableOk && finite(e) && e >= 0 && e <= 10;
    if (!tableOk) {
        eng::Log::error("bike " + n + ": the torque-efficiency table is empty or broken; using the default table");
        efficiencyTable = defaultEfficiencyTable();
    }
    WheelSetting& w = bikeWheels.setting;
    const WheelSetting dw;
    keep(n, "wheel Radius", w.Radius, dw.Radius, w.Radius > 0);
    keep(n, "wheel Weight", w.Weight, dw.Weight, w.Weight > 0);
    keep(n, "wheel Distance", w.Distance, dw.Distance, w.Distance >= 0);
    keep(n, "springs", s.springs, d.springs, s.springs >= 0);
    keep(n, "dampers", s.dampers, d.dampers, s.dampers >= 0);
    keep(n, "maxSteerAngle", s.maxSteerAngle, d.maxSteerAngle, s.maxSteerAngle >= 1 && s.maxSteerAngle <= 90);
    keep(n, "idleRPM", s.idleRPM, d.idleRPM, s.idleRPM > 0);
    // The fallback also has to clear the idle speed: with an idle of 5000 and an up-shift of 4000
    // it becomes 5001, not the default 4000.
    keep(n, "shiftUpRPM", s.shiftUpRPM, std::max(d.shiftUpRPM, s.idleRPM + 1), s.shiftUpRPM > s.idleRPM);
    keep(n, "shiftDownRPM", s.shiftDownRPM, std::min(d.shiftDownRPM, s.shiftUpRPM), s.shiftDownRPM < s.shiftUpRPM);
    keep(n, "stiffness", s.stiffness, d.stiffness, s.stiffness > 0);
    keep(n, "slipBrake", s.slipBrake, d.slipBrake, s.slipBrake > 0);
    keep(n, "bikePower", s.bikePower, d.bikePower, s.bikePower >= 0);
    keep(n, "shiftPower", s.shiftPower, d.shiftPower, s.shiftPower >= 0);
    keep(n, "brakePower", s.brakePower, d.brakePower, s.brakePower >= 0);
    keep(n, "maxWheelie", s.maxWheelie, d.maxWheelie, s.maxWheelie >= 0 && s.maxWheelie < 90);
    keep(n, "speedWheelie", s.speedWheelie, d.speedWheelie, s.speedWheelie >= 0);
    // Negative values are allowed and reverse the direction of the lean.
    keep(n, "maxTurn", s.maxTurn, d.maxTurn, std::fabs(s.maxTurn) <= 5);
}

// Creates the suspension wheel as a child of the bike, at the visible wheel's position but with
// the bike's rotation, so the visible wheel's own orientation does not tilt the suspension.
// Without an axle the start position stays zero.
WheelComponent BikeControlMivo::SetWheelComponent(eng::GameObject& bike, eng::GameObject* wheel,
                                                  eng::GameObject* axle, bool drive, float maxSteer, float /*pos_y*/) {
    WheelComponent w;
    eng::GameObject& obj = bike.createChild(wheel->name() + "WheelCollider");
    obj.transform().setPositionAndRotation(wheel->transform().position(), bike.transform().rotation());
    w.pos_y = obj.transform().localPosition().y;
    w.collider = &obj.addComponent<eng::WheelCollider>();
    w.drive = drive;
    w.wheel = wheel;
    w.axle = axle;
    w.maxSteer = maxSteer;
    w.startPos = axle ? axle->transform().localPosition() : eng::Vec3{};
    return w;
}

// Leaves `ready_` false when the body, a wheel or the rider is missing, which keeps `update` from
// touching the unset pointers.
void BikeControlMivo::awake() {
    const std::string& n = gameObject().name();
    const ConnectWheel& cw = bikeWheels.wheels;
    myRigidbody = gameObject().getComponent<eng::RigidBody>();
    if (!myRigidbody || !cw.wheelFront || !cw.wheelBack) {
        eng::Log::error("bike " + n + ": no rigid body or no wheels; the bike is skipped");
        return;
    }
    if (!bikeSetting.bikerMan) {
        eng::Log::error("bike " + n + ": no rider; the bike is skipped");
        return;
    }
    // Has to come before the wheels are made, since they copy the steering angle, springs, radius
    // and friction from these settings.
    checkSettings();
    if (bikeSetting.automaticGear) NeutralGear = false;
    // Kept as the rest pose: `update` applies the steering on top of it each frame, so the turn
    // does not accumulate.
    if (bikeSetting.bikeSteer) SteerRotation = bikeSetting.bikeSteer->transform().localRotation();
    wheels[0] = SetWheelComponent(gameObject(), cw.wheelFront, cw.AxleFront, false, bikeSetting.maxSteerAngle, 0);
    wheels[1] = SetWheelComponent(gameObject(), cw.wheelBack, cw.AxleBack, true, 0, 0);
    const WheelSetting& ws = bikeWheels.setting;
    // Wheels leave marks when the scene has a renderer for them.
    const bool marks = world().findObjectOfType<Skidmarks_Mivo>() != nullptr;
    for (WheelComponent& w : wheels) {
        if (marks) w.collider->gameObject().addComponent<WheelSkidmarks>();
        eng::Vec3 lp = w.collider->transform().localPosition();
        // Clearing x puts both suspension wheels on the bike's centre line even if the visible
        // wheels are modelled slightly to one side.
        w.collider->transform().setLocalPosition({0, lp.y, lp.z});
        eng::WheelCollider& c = *w.collider;
        c.setSuspensionDistance(ws.Distance);
        // The spring and friction structs are read, changed and written back, so fields not set
        // here keep the collider's values.
        eng::JointSpring sp = c.suspensionSpring();
        sp.spring = bikeSetting.springs;
        sp.damper = bikeSetting.dampers;
        c.setSuspensionSpring(sp);
        c.setRadius(ws.Radius);
        c.setMass(ws.Weight);
        eng::WheelFrictionCurve f = c.forwardFriction();
        f.asymptoteValue = 0.5f;
        f.extremumSlip = 0.4f;
        f.asymptoteSlip = 0.8f;
        f.stiffness = bikeSetting.stiffness;
        c.setForwardFriction(f);
        eng::WheelFrictionCurve sf = c.sidewaysFriction();
        sf.asymptoteValue = 0.75f;
        sf.extremumSlip = 0.2f;
        sf.asymptoteSlip = 0.5f;
        sf.stiffness = bikeSetting.stiffness;
        c.setSidewaysFriction(sf);
    }
    ready_ = true;
}

// `brakeParticlePrefab` is not remapped: it is a template for effects, not a part of this bike.
void BikeControlMivo::remapReferences(const eng::RefMap& map) {
    ConnectWheel& cw = bikeWheels.wheels;
    map.remap(cw.wheelFront);
    map.remap(cw.wheelBack);
    map.remap(cw.AxleFront);
    map.remap(cw.AxleBack);
    map.remap(bikeLights.brakeLights);
    map.remap(bikeSounds.IdleEngine);
    map.remap(bikeSounds.LowEngine);
    map.remap(bikeSounds.HighEngine);
    map.remap(bikeSounds.lowCrash);
    map.remap(bikeSounds.nitro);
    map.remap(bikeSounds.switchGear);
    map.remap(bikeParticles.shiftParticle1);
    map.remap(bikeParticles.shiftParticle2);
    map.remap(bikeSetting.bikerMan);
    map.remap(bikeSetting.cameraSwitchView);
    map.remap(bikeSetting.MainBody);
    map.remap(bikeSetting.bikeSteer);
}

float BikeControlMivo::gearRatio() const {
    const std::vector<float>& g = bikeSetting.gears;
    // `checkSettings` guarantees at least two gears, so the upper bound is valid and a stray gear
    // index falls on the nearest end.
    return g[static_cast<size_t>(std::clamp(currentGear, 0, static_cast<int>(g.size()) - 1))];
}

float BikeControlMivo::efficiencyAt(float rpm) const {
    int last = static_cast<int>(efficiencyTable.size()) - 1;
    // The clamp comes before the cast because converting an out-of-range float to int is
    // undefined. 1800 rpm gives 7.2, hence entry 7; a non-finite speed reads entry 0.
    int i = finite(rpm) ? static_cast<int>(std::clamp(rpm / efficiencyTableStep, 0.0f, static_cast<float>(last))) : 0;
    return efficiencyTable[static_cast<size_t>(i)];
}

void BikeControlMivo::setSkidmarks(WheelComponent& w, bool on) {
    if (auto* marks = w.collider->gameObject().getComponent<WheelSkidmarks>(); marks && marks->enabled() != on)
        marks->setEnabled(on);
}

eng::Input* BikeControlMivo::input() const { return world().findSystem<eng::Input>(); }

// With a manual gearbox neutral lies between reverse and first and shares index 0 with reverse, so
// `NeutralGear` tells them apart: reverse (0, false), neutral (0, true), first (1, false). An
// automatic gearbox steps from 0 straight to 1.
void BikeControlMivo::ShiftUp() {
    const float t = static_cast<float>(world().time().timeSinceLevelLoad);
    if (t < shiftDelay || currentGear >= static_cast<int>(bikeSetting.gears.size()) - 1) return;
    if (bikeSounds.switchGear) bikeSounds.switchGear->play();
    if (bikeSetting.automaticGear || currentGear > 0) {
        ++currentGear;
    } else if (NeutralGear) {
        currentGear = 1;
        NeutralGear = false;
    } else {
        NeutralGear = true;
    }
    shiftTime = 1;
    // The lock also holds back `ShiftDown`: after an up-shift at 10 s, no change in either
    // direction is taken before 11 s.
    shiftDelay = t + 1;
}

// Runs the sequence of `ShiftUp` backwards and stops at reverse. Its lock is only 0.1 s, so
// several down-shifts can follow each other quickly.
void BikeControlMivo::ShiftDown() {
    const float t = static_cast<float>(world().time().timeSinceLevelLoad);
    if (t < shiftDelay || (currentGear == 0 && !NeutralGear)) return;
    if (bikeSounds.switchGear) bikeSounds.switchGear->play();
    if (bikeSetting.automaticGear) {
        currentGear = std::max(currentGear - 1, 0);
    } else if (currentGear == 0) {
        NeutralGear = false;  // neutral -> reverse
    } else if (currentGear >= 2) {
        --currentGear;
    } else {
        currentGear = 0;
        NeutralGear = true;
    }
    shiftTime = 2;
    shiftDelay = t + 0.1f;
}

void BikeControlMivo::onCollisionEnter(const eng::Collision&) {
    if (bikeSounds.lowCrash) bikeSounds.lowCrash->play();
}

void BikeControlMivo::update() {
    if (!ready_) return;
    const float dt = world().time().deltaTime;
    if (activeControl && !bikeSetting.automaticGear) {
        if (eng::Input* in = input()) {
            if (in->getKeyDown(eng::Key::PageUp)) ShiftUp();
            if (in->getKeyDown(eng::Key::PageDown)) ShiftDown();
        }
    }
    steer2 = AngleBlend(steer2, steer * -bikeSetting.maxSteerAngle, dt * 10);
    // The lean grows with speed up to 100: full steering of 30 degrees with `maxTurn` 1.5 aims at
    // 22.5 degrees at speed 50 and 45 degrees from 100 on.
    MotorRotation = AngleBlend(MotorRotation, steer2 * bikeSetting.maxTurn * std::clamp(speed / 100, 0.0f, 1.0f), dt * 5);
    // Follows the front collider's actual steering angle rather than `steer2`, so the handlebar
    // matches the wheel the physics uses.
    if (bikeSetting.bikeSteer)
        bikeSetting.bikeSteer->transform().setLocalRotation(
            SteerRotation * eng::Quat::axisAngle(eng::Vec3::up(), wheels[0].collider->steerAngle()));
    // Skipping `frameBody` matters here: its roll correction would hold the crashed bike level
    // instead of letting it tumble.
    if (crash) {
        if (bikeSetting.MainBody) bikeSetting.MainBody->transform().setLocalRotation(eng::Quat::identity());
        Wheelie = 0;
        return;
    }
    frameBody(dt);
}

// Splits the pose in two: the physics body only has its roll removed, while lean and wheelie go to
// `MainBody`, so the drawn tilt never disturbs the suspension.
void BikeControlMivo::frameBody(float dt) {
    const float roll = myRigidbody->rotation().eulerAngles().z;
    flipRotate = roll > 90 && roll < 270 ? 180.0f : 0.0f;
    Wheelie = std::clamp(Wheelie, 0.0f, bikeSetting.maxWheelie);
    // The rise slows with speed: at a rate of 30 it is 60 degrees per second at speed 25 and 15 at
    // speed 100. The test for positive speed also prevents a division by zero. Without a boost the
    // wheelie sinks at 30 * 2 * 1.3 = 78 degrees per second.
    if (shifting && speed > 0)
        Wheelie += bikeSetting.speedWheelie * dt / (speed / 50);
    else
        Wheelie = MoveToward(Wheelie, 0, bikeSetting.speedWheelie * 2 * dt * 1.3f);
    const float localRoll = transform().localEulerAngles().z;
    deltaRotation1 = eng::Quat::euler(-Wheelie, 0, flipRotate - localRoll + MotorRotation);
    deltaRotation2 = eng::Quat::euler(0, 0, flipRotate - localRoll);
    // A roll of 5 gets a correction of -5 and ends at 0. A roll of 200 counts as upside down and
    // gets 180 - 200 = -20, so it settles at 180 instead of being turned over.
    myRigidbody->setRotation((myRigidbody->rotation() * deltaRotation2).normalized());
    if (bikeSetting.MainBody) bikeSetting.MainBody->transform().setLocalRotation(deltaRotation1);
}

}  // namespace td
