// The finish zone: the first truck to drive in wins the race.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {
class Collider;
}

class FinishLineScript : public eng::ComponentT<FinishLineScript> {
public:
    eng::GameObject* PlayerwinParticle = nullptr;    // celebration effect for a player win
    eng::GameObject* OpponentwinParticle = nullptr;  // celebration effect for an opponent win

    // True once this zone has declared a winner.
    bool finished() const { return finishdone; }

    void onEnable() override;
    void onTriggerEnter(eng::Collider& other) override;
    void remapReferences(const eng::RefMap& map) override {
        map.remap(PlayerwinParticle);
        map.remap(OpponentwinParticle);
    }

private:
    bool finishdone = false;  // a winner was declared; later entries are ignored
};
