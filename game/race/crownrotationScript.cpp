/*
 * Turns the object by speed times the frame's duration, whatever the frame rate.
 */
#include "game/race/crownrotationScript.h"

#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

void crownrotationScript::update() {
    if (!enableRotate) return;
    transform().rotate(transform().up() * (speed * world().time().deltaTime), eng::Space::Self);
}
