// Turns the two on-screen pedals into the throttle of the player's truck.
// The throttle ramps per frame, not per second: +0.1 a frame while only
// accelerate is held, -0.1 while only brake is held, and back towards 0 by
// 0.2 a frame with neither. The truck controller reads `Acceleration` in
// every physics step.
#pragma once

#include "engine/scene/Component.h"

class UserInputControl : public eng::ComponentT<UserInputControl> {
public:
    static constexpr float kRampStep = 0.1f;     // throttle change per frame with one pedal held
    static constexpr float kReleaseStep = 0.2f;  // throttle decay per frame with no pedal held

    bool _Acceleration = false;  // the accelerate pedal is held and was accepted, default false
    bool _Brake = false;         // the brake pedal is held and was accepted, default false
    float Acceleration = 0;      // throttle, about -1 (full reverse) .. about 1 (full forward), default 0

    static UserInputControl* uic;  // the player's input, set before the first frame

    void start() override;
    void update() override;
    void onDestroy() override;
};
