/*
 * Uses up the can on the first contact its trigger reports: a truck's tag sets off the sound and a
 * timed effect, and any contact switches the can off.
 */
#include "game/race/FuelCanScript.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/World.h"
#include "game/audio/SoundManager.h"

namespace {
constexpr float kBurstLifetime = 3.0f;  // s the burst effect stays
}

void FuelCanScript::onTriggerStay(eng::Collider& other) {
    const eng::GameObject& who = other.gameObject();
    if (who.compareTag("Opponent")) burst();
    if (who.compareTag("Player")) burst();
    // Whatever touched it, the can is used up.
    gameObject().setActive(false);
}

void FuelCanScript::burst() {
    // The sound comes before the template check, so a can without an effect still gives its ting.
    if (SoundManager::sm) SoundManager::sm->Play_tingsound();
    else eng::Log::error("FuelCanScript: no sound manager, the can bursts silently");
    if (!Particle) {
        eng::Log::error("FuelCanScript: no burst effect set on " + gameObject().name());
        return;
    }
    eng::GameObject& fx = world().instantiate(*Particle, transform().position(), Particle->transform().rotation());
    world().destroy(fx, kBurstLifetime);
}
