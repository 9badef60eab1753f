/*
 * Eases the field of view in each physics step, then moves the object towards the target unless
 * stopfollow is set or there is no target. GameControllerScript sets stopfollow when a winner is
 * declared.
 */
#include "game/race/CarSmoothFollow.h"

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/World.h"

void CarSmoothFollow::fixedUpdate() {
    const float dt = world().time().deltaTime;
    const float t = eng::clamp01(dt);
    eng::Camera* cam = gameObject().getComponent<eng::Camera>();
    const float goalFov = stopfollow ? kStopFov : kFollowFov;
    if (cam) cam->fieldOfView = cam->fieldOfView + (goalFov - cam->fieldOfView) * t;
    if (stopfollow || !target) return;

    eng::Vec3 desired = target->transform().position() + offset;
    // With smoothSpeed 5 and a step of 0.02 s the share is 0.1.
    eng::Vec3 pos = eng::slerp(transform().position(), desired, eng::clamp01(smoothSpeed * dt));
    const eng::Input* input = world().findSystem<eng::Input>();
    const float h = input ? input->getAxis("Horizontal") : 0.0f;
    if (h < 0)
        pos -= movedOffest;
    else if (h > 0)
        pos += movedOffest;
    transform().setPosition(pos);
}
