/*
 * Applies a constant force to the race's trucks while their colliders stay in the trigger. The
 * touching object's tag only selects the truck; the body pushed is the one the race controller
 * holds.
 */
#include "game/race/AISpeedController.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/GameObject.h"
#include "game/race/GameControllerScript.h"

void AISpeedController::onEnable() {
    // Infinities are caught as well as NaN. The check runs on enabling only, so a value assigned
    // later is not tested.
    if (std::isfinite(inputValue)) return;
    eng::Log::error("AISpeedController: force of " + gameObject().name() + " is not a number, using 0");
    inputValue = 0;
}

void AISpeedController::onTriggerStay(eng::Collider& other) {
    GameControllerScript* gcs = GameControllerScript::gcs;
    if (!gcs) return;  // a zone outside a race
    const eng::GameObject& who = other.gameObject();
    if (who.compareTag("Opponent")) {
        eng::Log::info(who.name());
        if (gcs->Opponent) {
            if (auto* body = gcs->Opponent->getComponent<eng::RigidBody>())
                body->addForce(gcs->Opponent->transform().forward() * inputValue, eng::ForceMode::Force);
        }
    }
    if (who.compareTag("Player") && gcs->Playerrigidbody) {
        // The heading is read anew at each call, so the push follows the truck as it turns.
        eng::RigidBody& body = *gcs->Playerrigidbody;
        body.addForce(body.transform().forward() * inputValue, eng::ForceMode::Force);
    }
}
