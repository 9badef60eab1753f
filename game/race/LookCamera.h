// A free-look development camera: while the right mouse button is held the
// mouse turns it (yaw from "Mouse X", pitch from "Mouse Y", the pitch held
// within 89.5 degrees of level); holding U lifts it to a 3500 m overview.
// The race offers it with --look-camera; players never meet it.
#pragma once

#include "engine/scene/Component.h"

class LookCamera : public eng::ComponentT<LookCamera> {
public:
    static constexpr float kPitchLimit = 89.5f;      // deg, |pitch| at most
    static constexpr float kOverviewHeight = 3500;   // m, local height while U is held
    static constexpr int kLookButton = 1;            // the right mouse button

    float mouseSensitivityX = 5;  // deg of yaw per unit of "Mouse X", default 5
    float mouseSensitivityY = 5;  // deg of pitch per unit of "Mouse Y", default 5

    void start() override;
    void update() override;

    float pitch() const { return rotY; }

private:
    float rotY = 0;  // deg, current pitch (up positive)
};
