#include "tools/balance/HumanDriver.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/race/GameControllerScript.h"
#include "game/race/UserInputControl.h"
#include "game/vehicles/MonsterTruckController.h"

namespace balance {

namespace {
constexpr float kLevelPitch = 4;         // deg: the truck stands level enough to learn its top speed
constexpr float kLevelSlope = 0.05f;     // rise over run ahead that still counts as flat
constexpr float kCruiseMargin = 1.03f;   // faster than this share of the top speed: the engine holds the truck back
constexpr float kSteadyBand = 0.2f;      // m/s the read-out may wander and still count as settled
constexpr double kSteadySeconds = 1.0;   // s it must stay settled
constexpr float kGroundLook = 30;        // m above the truck from where the ground ahead is looked for

// Time to the next event of a process with `rate` events per second.
double nextEvent(eng::Random& rng, float rate) { return -std::log(1.0 - rng.range(0.0f, 0.999f)) / rate; }
}  // namespace

void HumanDriver::start() {
    rng_.seed(seed);
    reaction_ = rng_.range(settings.reactionMin, settings.reactionMax);
    if (settings.liftRate > 0) nextLift_ = nextEvent(rng_, settings.liftRate);
}

HumanDriver::Pedal HumanDriver::decide(const td::PlayerModelSettings& s, const View& v, bool holdCrest) {
    if (v.pitch > s.flipPitch) return Pedal::Brake;
    if (v.pitch > s.risingPitch && v.pitchRate > s.risingRate) return Pedal::Coast;
    if (v.airborne && s.easeOffInAir && !holdCrest) return Pedal::Coast;
    // A drop showing ahead while still climbing or level: too fast, the truck
    // would fly off the top, so the brake first.
    if (!v.airborne && v.pitch >= 0 && v.slopeAhead < -s.descentSlope && v.speed > s.crestSpeed) return Pedal::Brake;
    // Over the top of a descent (nose already down) the truck runs faster
    // rolling than the engine's pace; too fast, the brake.
    if (!v.airborne && v.pitch < 0 && v.slopeAhead < -s.descentSlope)
        return v.speed > s.runawaySpeed ? Pedal::Brake : Pedal::Coast;
    if (s.coastAboveCruise && v.cruise > 0 && v.speed > v.cruise * kCruiseMargin) return Pedal::Coast;
    return Pedal::Gas;
}

HumanDriver::View HumanDriver::look() {
    GameControllerScript* gcs = GameControllerScript::gcs;
    eng::RigidBody* body = gcs->Playerrigidbody;
    View v;
    v.fuel = gcs->fuel;
    if (!body) return v;
    eng::GameObject& truck = body->gameObject();
    // The truck heads along +X: its pitch is the forward axis' climb, and
    // turning the nose up is a positive rotation about +Z.
    const eng::Vec3 fwd = truck.transform().forward();
    v.pitch = std::atan2(fwd.y, std::fabs(fwd.x) + 1e-6f) * eng::kRad2Deg;
    v.pitchRate = body->angularVelocity().z * eng::kRad2Deg;
    v.speed = body->velocity().length();
    auto* mtc = truck.getComponent<MonsterTruckController>();
    auto* physics = world().findSystem<eng::PhysicsWorld>();
    if (mtc && physics) {
        const eng::Vec3 at = truck.transform().position();
        eng::RaycastHit hit;
        v.airborne = !physics->raycastIgnoring(at, {0, -1, 0}, hit, settings.groundProbe, mtc->drivable, false, body);
        // The ground under the truck and lookAhead metres on, as the screen shows it.
        eng::RaycastHit here, ahead;
        const eng::Vec3 up{0, kGroundLook, 0};
        if (physics->raycastIgnoring(at + up, {0, -1, 0}, here, 3 * kGroundLook, mtc->drivable, false, body) &&
            physics->raycastIgnoring(at + up + eng::Vec3{settings.lookAhead, 0, 0}, {0, -1, 0}, ahead,
                                     3 * kGroundLook, mtc->drivable, false, body))
            v.slopeAhead = (ahead.point.y - here.point.y) / settings.lookAhead;
    }
    // The top speed is what the read-out settles at with the pedal down on the flat.
    const bool level = std::fabs(v.pitch) < kLevelPitch && std::fabs(v.slopeAhead) < kLevelSlope && !v.airborne;
    const double now = world().time().time;
    if (acting_ != Pedal::Gas || !level || std::fabs(v.speed - steadySpeed_) > kSteadyBand) {
        steadySpeed_ = v.speed;
        steadySince_ = now;
    } else if (now - steadySince_ > kSteadySeconds) {
        cruise_ = std::max(cruise_, v.speed);
    }
    v.cruise = cruise_;
    return v;
}

HumanDriver::Pedal HumanDriver::wanted(const View& v) {
    if (v.airborne && !wasAirborne_) {
        ++crests_;
        holdCrest_ = settings.crestHoldChance > 0 && rng_.range(0.0f, 1.0f) < settings.crestHoldChance;
    }
    if (!v.airborne) holdCrest_ = false;
    wasAirborne_ = v.airborne;
    // A lifted pedal on an empty tank is not taken again: near the bottom of
    // the gauge the careful player keeps it down to the finish.
    if (settings.fuelReserve >= 0 && v.fuel <= settings.fuelReserve) heldToFinish_ = true;
    if (heldToFinish_) return Pedal::Gas;
    const double now = world().time().time;
    if (settings.liftRate > 0 && now >= nextLift_) {
        liftUntil_ = now + rng_.range(settings.liftMin, settings.liftMax);
        nextLift_ = liftUntil_ + nextEvent(rng_, settings.liftRate);
        ++lifts_;
    }
    if (now < liftUntil_) return Pedal::Coast;
    return decide(settings, v, holdCrest_);
}

void HumanDriver::apply(Pedal p) {
    GameControllerScript* gcs = GameControllerScript::gcs;
    UserInputControl* input = UserInputControl::uic;
    // A press on an empty tank is refused by the race itself; the driver keeps trying.
    if (p == Pedal::Gas && !input->_Acceleration) gcs->CarAccel();
    if (p != Pedal::Gas && input->_Acceleration) gcs->RealseAccel();
    if (p == Pedal::Brake && !input->_Brake) gcs->CarBreak();
    if (p != Pedal::Brake && input->_Brake) gcs->RealseBreak();
}

void HumanDriver::update() {
    GameControllerScript* gcs = GameControllerScript::gcs;
    UserInputControl* input = UserInputControl::uic;
    if (!gcs || !input) return;
    if (gcs->StartRace) raced_ = true;
    if (raced_ && !gcs->StartRace) {  // the race has a winner: both feet off
        apply(Pedal::Coast);
        return;
    }
    if (!gcs->StartRace) {
        // The pedal goes down when the hint asks for it, so the countdown ends on full throttle.
        const bool hintShown = gcs->Acceltostarttxt && gcs->Acceltostarttxt->activeInHierarchy();
        if (hintShown && !input->_Acceleration && gcs->fuel > 0) gcs->CarAccel();
        return;
    }
    // The feet do what the driver wanted a reaction time ago; each change of
    // pedal draws the reaction time of the next one.
    const double now = world().time().time;
    head_ = (head_ + 1) % seen_.size();
    seen_[head_] = {now, wanted(look())};
    count_ = std::min(count_ + 1, seen_.size());
    Pedal act = acting_;
    for (size_t i = 0; i < count_; ++i) {
        const Seen& s = seen_[(head_ + seen_.size() - i) % seen_.size()];
        act = s.pedal;
        if (now - s.time >= reaction_) break;
    }
    if (act != acting_) reaction_ = rng_.range(settings.reactionMin, settings.reactionMax);
    acting_ = act;
    apply(acting_);
}

}  // namespace balance
