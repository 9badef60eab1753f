// The opponent's wreck detector: an opponent truck lying still with the ground
// close above its roof for 101 counted frames is put back on its wheels at once.
#pragma once

#include "engine/physics/RaycastHit.h"
#include "engine/scene/Component.h"

class GroundCheckAI : public eng::ComponentT<GroundCheckAI> {
public:
    void update() override;

private:
    eng::RaycastHit raycasthit;  // what the upward ray met last
};
