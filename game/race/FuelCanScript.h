// A fuel can on the track: bursts with a ting when a truck drives through it.
// The can gives no fuel itself; it is gone after the first touch.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {
class Collider;
}

class FuelCanScript : public eng::ComponentT<FuelCanScript> {
public:
    eng::GameObject* Particle = nullptr;  // object template of the burst effect, lives 3 s

    void onTriggerStay(eng::Collider& other) override;
    void remapReferences(const eng::RefMap& map) override { map.remap(Particle); }

private:
    void burst();
};
