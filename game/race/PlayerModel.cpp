#include "game/race/PlayerModel.h"

#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/race/GameControllerScript.h"
#include "game/race/UserInputControl.h"
#include "game/vehicles/MonsterTruckController.h"

void PlayerModel::start() {
    rng_.seed(seed);
    reaction_ = settings.reactionSeconds + (settings.reactionJitter > 0 ? rng_.range(0.0f, settings.reactionJitter) : 0);
}

PlayerModel::Pedal PlayerModel::decide(const td::PlayerModelSettings& s, float pitch, float pitchRate, float speed,
                                       bool airborne, bool overRevving) {
    if (pitch > s.flipPitch || (pitch > s.risingPitch && pitchRate > s.risingRate)) return Pedal::Brake;
    if (airborne && s.easeOffInAir && !overRevving) return Pedal::Coast;
    if (pitch < -s.descentPitch && speed > s.descentSpeed) return Pedal::Coast;
    return Pedal::Gas;
}

PlayerModel::Pedal PlayerModel::observe() {
    GameControllerScript* gcs = GameControllerScript::gcs;
    eng::RigidBody* body = gcs->Playerrigidbody;
    if (!body) return Pedal::Gas;
    eng::GameObject& truck = body->gameObject();
    // The truck heads along +X: its pitch is the forward axis' climb.
    const eng::Vec3 fwd = truck.transform().forward();
    const float pitch = std::atan2(fwd.y, std::fabs(fwd.x) + 1e-6f) * eng::kRad2Deg;
    // Heading +X, turning the nose up is a positive rotation about +Z.
    const float pitchRate = body->angularVelocity().z * eng::kRad2Deg;
    const float speed = body->velocity().length();
    // Its own look at the ground straight below: the controller's probe
    // length is rewritten by the upgrades and says little about air time.
    auto* mtc = truck.getComponent<MonsterTruckController>();
    auto* physics = world().findSystem<eng::PhysicsWorld>();
    eng::RaycastHit hit;
    const bool airborne = mtc && physics &&
                          !physics->raycastIgnoring(truck.transform().position(), {0, -1, 0}, hit, settings.groundProbe,
                                                    mtc->drivable, false, body);
    if (airborne && !wasAirborne_) {
        ++crests_;
        overRev_ = settings.overRevChance > 0 && rng_.range(0.0f, 1.0f) < settings.overRevChance;
        overRevs_ += overRev_;
    }
    if (!airborne) overRev_ = false;
    wasAirborne_ = airborne;
    return decide(settings, pitch, pitchRate, speed, airborne, overRev_);
}

void PlayerModel::apply(Pedal p) {
    GameControllerScript* gcs = GameControllerScript::gcs;
    UserInputControl* input = UserInputControl::uic;
    const bool gas = p == Pedal::Gas && gcs->fuel > 0;
    const bool brake = p == Pedal::Brake && gcs->fuel > 0;
    if (gas && !input->_Acceleration) gcs->CarAccel();
    if (!gas && input->_Acceleration) gcs->RealseAccel();
    if (brake && !input->_Brake) gcs->CarBreak();
    if (!brake && input->_Brake) gcs->RealseBreak();
}

void PlayerModel::update() {
    GameControllerScript* gcs = GameControllerScript::gcs;
    UserInputControl* input = UserInputControl::uic;
    if (!gcs || !input) return;
    if (gcs->StartRace) raced_ = true;
    if (raced_ && !gcs->StartRace) {  // the race has a winner: both feet off
        apply(Pedal::Coast);
        return;
    }
    if (!gcs->StartRace) {
        // Before the countdown ends the pedal only starts the race, as the autopilot does.
        const bool hintShown = gcs->Acceltostarttxt && gcs->Acceltostarttxt->activeInHierarchy();
        if (hintShown && !input->_Acceleration && gcs->fuel > 0) gcs->CarAccel();
        return;
    }
    const double now = world().time().time;
    head_ = (head_ + 1) % seen_.size();
    seen_[head_] = {now, observe()};
    if (count_ < seen_.size()) ++count_;
    // Act on the newest decision that is at least the reaction time old.
    Pedal act = Pedal::Gas;
    for (size_t i = 0; i < count_; ++i) {
        const Seen& s = seen_[(head_ + seen_.size() - i) % seen_.size()];
        act = s.pedal;
        if (now - s.time >= reaction_) break;
    }
    apply(act);
}
