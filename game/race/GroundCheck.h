// The player's wreck detector: a truck that lies still with the ground close
// above its roof (or beside it, on its side) for 101 counted frames is wrecked.
// The count is shared through the race controller's `timer` and is not
// restored when the truck moves again, so stuck moments add up over a race.
#pragma once

#include <cstdint>

#include "engine/physics/RaycastHit.h"
#include "engine/scene/Component.h"

class GroundCheck : public eng::ComponentT<GroundCheck> {
public:
    uint32_t worldLayer = 0;  // layer mask kept for the scene; the ray looks at every ordinary layer, default 0

    void update() override;

private:
    eng::RaycastHit raycasthit;  // what the upward ray met last
};
