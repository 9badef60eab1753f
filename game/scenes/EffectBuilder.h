// Particle effects assembled from the designer's effect settings.
#pragma once

#include <string>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "game/content/GameSettings.h"

namespace td {

// Copies the tuned values onto a particle system.
void applyEffect(const EffectSettings& e, eng::ParticleSystem& ps);

// A child of `parent` carrying the effect, its emission cone opening upwards.
eng::ParticleSystem& addEffect(eng::GameObject& parent, std::string name, const EffectSettings& e,
                               const eng::Vec3& localPos = {});

}  // namespace td
