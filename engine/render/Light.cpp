/*
 * Enters each light in the Renderer's list while it is enabled, if the world has a Renderer.
 */
#include "engine/render/Light.h"

#include "engine/render/Renderer.h"
#include "engine/scene/World.h"

namespace eng {

void Light::onEnable() {
    if (auto* r = world().findSystem<Renderer>()) r->add(this);
}

void Light::onDisable() {
    if (auto* r = world().findSystem<Renderer>()) r->remove(this);
}

}  // namespace eng
