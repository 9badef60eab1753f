// The chassis mass of one truck of the garage. It sits on that truck's body
// under the player's rig; when the race shows the body, the rig's chassis
// takes its mass, so the later, heavier-built trucks of the garage stay
// planted where a light one would be thrown about. The rival's bodies carry
// none: its pace is the level's, whatever it looks like.
#pragma once

#include "engine/scene/Component.h"

namespace eng {
class RigidBody;
}

class TruckWeight : public eng::ComponentT<TruckWeight> {
public:
    eng::RigidBody* chassis = nullptr;  // the rig's chassis body, default none
    float mass = 160;                   // kg, the chassis mass while this body is shown, default 160

    void onEnable() override;
    void remapReferences(const eng::RefMap& map) override { map.remap(chassis); }
};
