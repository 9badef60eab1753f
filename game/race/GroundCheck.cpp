#include "game/race/GroundCheck.h"

#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/World.h"
#include "game/race/GameControllerScript.h"
#include "game/race/WreckProbe.h"

namespace {
constexpr int kWreckFrames = 100;        // counted frames before the 101st declares the wreck
constexpr float kGroundNear = 5.0f;      // units: ground closer than this above the roof counts
constexpr float kStillSpeed = 0.09f;     // units/s: slower than this counts as lying still
}  // namespace

void GroundCheck::update() {
    GameControllerScript* gcs = GameControllerScript::gcs;
    if (!gcs) return;
    if (!gcs->StartRace || gcs->playercarWrecked) {
        gcs->timer = kWreckFrames;
        return;
    }
    if (!wreck_probe::groundAbove(*this, raycasthit, kGroundNear)) return;
    if (!gcs->Playerrigidbody || gcs->Playerrigidbody->velocity().length() >= kStillSpeed) return;

    eng::Log::info("Wrecked");
    if (gcs->timer >= 1) {
        --gcs->timer;
        return;
    }
    gcs->playercarWrecked = true;
    gcs->EnabledWreckedUI();
    world().time().timeScale = 0;
}
