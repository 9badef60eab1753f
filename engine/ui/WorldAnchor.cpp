/*
 * Adds the world offset to the target's position, or to the object's own.
 */
#include "engine/ui/WorldAnchor.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace eng {

Vec3 WorldAnchor::worldPoint() const { return (target ? target->position() : transform().position()) + worldOffset; }

}  // namespace eng
