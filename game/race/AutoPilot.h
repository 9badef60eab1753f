// The --autoplay driver: presses the accelerate pedal of the race controller
// once the opponent reveal has ended (the "accelerate to start" hint shows, or
// the race runs) and keeps it held for the rest of the race, just as a player
// with a finger on the pedal would, and lifts it once the race has a winner. When the press is not held
// (before the input component is ready, or after a refill let a refused
// press through again) it presses again. If the tank runs dry the held press
// stays accepted, so with the out-of-fuel popup up it simply keeps holding.
#pragma once

#include "engine/scene/Component.h"

class AutoPilot : public eng::ComponentT<AutoPilot> {
public:
    void update() override;

private:
    bool raced_ = false;  // the race has been under way
};
