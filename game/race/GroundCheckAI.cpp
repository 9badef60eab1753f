#include "game/race/GroundCheckAI.h"

#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/World.h"
#include "game/race/GameControllerScript.h"
#include "game/race/ResetVehicle.h"
#include "game/race/WreckProbe.h"

namespace {
constexpr int kWreckFrames = 100;      // counted frames before the 101st resets the truck
constexpr float kGroundNear = 2.0f;    // units: ground closer than this above the roof counts
constexpr float kStillSpeed = 0.05f;   // units/s: slower than this counts as lying still
}  // namespace

void GroundCheckAI::update() {
    GameControllerScript* gcs = GameControllerScript::gcs;
    if (!gcs) return;
    if (!gcs->StartRace || gcs->OpponentCarWrecked) {
        gcs->OpponentCarWrecked = false;
        gcs->aitimer = kWreckFrames;
        return;
    }
    if (!gcs->Opponent || !wreck_probe::groundAbove(*this, raycasthit, kGroundNear)) return;
    auto* body = gcs->Opponent->getComponent<eng::RigidBody>();
    if (!body || body->velocity().length() >= kStillSpeed) return;

    if (gcs->aitimer >= 1) {
        --gcs->aitimer;
        return;
    }
    gcs->OpponentCarWrecked = true;
    if (auto* reset = gcs->Opponent->getComponent<ResetVehicle>()) reset->resetVehicle();
    else eng::Log::error("GroundCheckAI: the opponent truck has no ResetVehicle");
}
