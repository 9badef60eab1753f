#include "game/vehicles/TireSmoke.h"

#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"

void TireSmoke::awake() {
    smoke = gameObject().getComponent<eng::ParticleSystem>();
    if (!smoke) return;
    smoke->playOnAwake = false;  // no smoke until the first playSmoke, whatever wakes first
    smoke->stop();
}

void TireSmoke::playSmoke() {
    if (smoke) smoke->play();
}

void TireSmoke::stopSmoke() {
    if (smoke) smoke->stop();
}
