// The race camera: trails the player's truck with a spherical ease towards
// target + offset in every physics step, nudged sideways by the steering
// axis, and after the finish stops where it is and slowly widens its view.
// The field of view is that of the Camera on the same object.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class CarSmoothFollow : public eng::ComponentT<CarSmoothFollow> {
public:
    static constexpr float kFollowFov = 60;  // degrees, view while following
    static constexpr float kStopFov = 65;    // degrees, view the camera widens to after the finish

    eng::GameObject* target = nullptr;  // the followed object (the player's truck), default none
    float smoothSpeed = 0;              // 1/s, share of the way to the desired position per second, default 0
    eng::Vec3 offset;                   // m, desired camera position relative to the target, default (0,0,0)
    eng::Vec3 movedOffest;              // m, added (or subtracted) in every step while the "Horizontal" axis is pushed, default (0,0,0)
    bool stopfollow = false;            // true after the finish: stop following, widen the view, default false

    void fixedUpdate() override;
    void remapReferences(const eng::RefMap& map) override { map.remap(target); }
};
