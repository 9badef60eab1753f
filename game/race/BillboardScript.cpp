/*
 * Turns its object towards the camera each frame; lookAt() sets the whole rotation, so the extra
 * turn has to follow it.
 */
#include "game/race/BillboardScript.h"

#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

void BillboardScript::start() {
    if (!cameraToLookAt) cameraToLookAt = world().findWithTag("MainCamera");
}

void BillboardScript::update() {
    if (!cameraToLookAt) return;
    transform().lookAt(cameraToLookAt->transform().position(), eng::Vec3::up());
    transform().rotate(eng::Vec3::up(), kExtraTurn, eng::Space::Self);
}
