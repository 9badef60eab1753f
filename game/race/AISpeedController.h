// A speed zone on the track: pushes every truck inside it along its heading,
// once per physics step and per truck collider in the zone.
#pragma once

#include "engine/scene/Component.h"

namespace eng {
class Collider;
}

class AISpeedController : public eng::ComponentT<AISpeedController> {
public:
    float inputValue = 0;  // N along the truck's forward; negative pushes backwards, default 0

    void onTriggerStay(eng::Collider& other) override;
};
