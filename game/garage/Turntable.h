// Turns its object about the vertical axis at a steady rate: the show-room
// truck's turntable.
#pragma once

#include "engine/scene/Component.h"

class Turntable : public eng::ComponentT<Turntable> {
public:
    float degreesPerSecond = 20;  // deg/s, turning rate (negative turns the other way), default 20

    void update() override;
};
