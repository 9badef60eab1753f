/*
 * Scales the turn by frame time, so the rate ignores frame rate.
 */
#include "game/race/rotationScript.h"

#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

void rotationScript::update() {
    if (!enableRotate) return;
    transform().rotate(transform().forward() * (speed * world().time().deltaTime), eng::Space::Self);
}
