/*
 * Turns the first tagged truck that enters the trigger into a race result: the tag selects winner
 * id and effect, finishdone shuts the zone, and the id goes to the race controller.
 */
#include "game/race/FinishLineScript.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/race/GameControllerScript.h"

void FinishLineScript::onEnable() {
    if (PlayerwinParticle) PlayerwinParticle->setActive(false);
    if (OpponentwinParticle) OpponentwinParticle->setActive(false);
}

void FinishLineScript::onTriggerEnter(eng::Collider& other) {
    if (finishdone) return;
    const eng::GameObject& who = other.gameObject();
    int winner;
    eng::GameObject* particle;
    if (who.compareTag("Player")) {
        winner = 0;
        particle = PlayerwinParticle;
    } else if (who.compareTag("Opponent")) {
        winner = 1;
        particle = OpponentwinParticle;
    } else {
        return;  // track debris, loose parts: not a truck
    }
    GameControllerScript* gcs = GameControllerScript::gcs;
    // Tested before finishdone is set, so an entry without a controller does not use up the zone.
    if (!gcs) {
        eng::Log::error("FinishLineScript: no race controller in the scene, finish ignored");
        return;
    }
    if (particle) particle->setActive(true);
    finishdone = true;
    gcs->DisplayWinner(winner);
}
