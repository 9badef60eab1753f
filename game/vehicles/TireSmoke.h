// Tyre smoke of one wheel: wraps the particle effect on its own object,
// stopped until the first playSmoke. The wheel's slip logic (WheelSkid)
// decides when it plays.
#pragma once

#include "engine/scene/Component.h"

namespace eng {
class ParticleSystem;
}

class TireSmoke : public eng::ComponentT<TireSmoke> {
public:
    // Starts the smoke (no effect while it already runs).
    void playSmoke();
    // Stops emitting; the puffs already out fade as usual.
    void stopSmoke();

    void awake() override;
    void remapReferences(const eng::RefMap& map) override { map.remap(smoke); }

    eng::ParticleSystem* effect() const { return smoke; }

private:
    eng::ParticleSystem* smoke = nullptr;  // the particle effect on this object, taken on creation
};
