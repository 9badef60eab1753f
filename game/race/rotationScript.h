// Spins a sign or a wheel about its own forward direction while enabled.
#pragma once

#include "engine/scene/Component.h"

class rotationScript : public eng::ComponentT<rotationScript> {
public:
    void onEnable() override { enableRotate = true; }
    void onDisable() override { enableRotate = false; }
    void update() override;

    void setSpeed(float degreesPerSecond) { speed = degreesPerSecond; }
    bool rotating() const { return enableRotate; }

private:
    bool enableRotate = false;  // true while enabled
    float speed = 0;            // deg/s, set by the scene, default 0
};
