/*
 * Yaws the object by a step scaled to frame time, skipping steps that are zero or not finite.
 */
#include "game/garage/Turntable.h"

#include <cmath>

#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

void Turntable::update() {
    float step = degreesPerSecond * world().time().deltaTime;
    if (!std::isfinite(step) || step == 0) return;
    transform().setLocalRotation(eng::Quat::euler(0, step, 0) * transform().localRotation());
}
