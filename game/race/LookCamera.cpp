/*
 * Turns the camera from mouse input each frame, keeping pitch in rotY and reading yaw back from
 * the transform.
 */
#include "game/race/LookCamera.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

void LookCamera::start() {
    if (auto* rb = gameObject().getComponent<eng::RigidBody>()) rb->setFreezeRotation(true);
}

void LookCamera::update() {
    const eng::Input* input = world().findSystem<eng::Input>();
    if (!input) return;
    if (input->getMouseButton(kLookButton)) {
        const float yaw = transform().localEulerAngles().y + input->getAxis("Mouse X") * mouseSensitivityX;
        // Clamping the running sum stops the view tipping over: 88 plus 5 gives 89.5, not 93, and
        // is applied negated as -89.5.
        rotY = std::clamp(rotY + input->getAxis("Mouse Y") * mouseSensitivityY, -kPitchLimit, kPitchLimit);
        transform().setLocalEulerAngles({-rotY, yaw, 0});
    }
    if (input->getKey(eng::Key::U)) transform().setLocalPosition({0, kOverviewHeight, 0});
}
