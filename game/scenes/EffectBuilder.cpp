/*
 * Turns effect settings into particle systems: addEffect makes a child object, tilts it and passes
 * its new system to applyEffect, which can also retune an existing one.
 */
#include "game/scenes/EffectBuilder.h"

namespace td {

// A field added to EffectSettings has no effect here until it is copied below.
void applyEffect(const EffectSettings& e, eng::ParticleSystem& ps) {
    ps.startColor = e.color;
    ps.startSize = e.size;
    ps.endSizeScale = e.endSizeScale;
    ps.startSpeed = e.speed;
    ps.startLifetime = e.lifetime;
    ps.gravityModifier = e.gravity;
    ps.coneAngle = e.coneAngle;
    ps.burstCount = e.burst;
    ps.emissionRate = e.rate;
    ps.duration = e.duration;
    ps.looping = e.looping;
    ps.additive = e.additive;
}

eng::ParticleSystem& addEffect(eng::GameObject& parent, std::string name, const EffectSettings& e,
                               const eng::Vec3& localPos) {
    eng::GameObject& o = parent.createChild(std::move(name), localPos);
    o.transform().setLocalRotation(eng::Quat::euler(-90, 0, 0));  // the cone opens upwards
    auto& ps = o.addComponent<eng::ParticleSystem>();
    applyEffect(e, ps);
    return ps;
}

}  // namespace td
