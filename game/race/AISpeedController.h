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

    // A force that is not a finite number would poison the trucks' bodies:
    // it is replaced by 0 with an error line.
    void onEnable() override;
    void onTriggerStay(eng::Collider& other) override;
};
