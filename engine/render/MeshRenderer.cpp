/*
 * Adds the component to the World's Renderer when enabled and removes it when disabled; with no
 * Renderer, neither does anything.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/Renderer.h"
#include "engine/scene/World.h"

namespace eng {

void MeshRenderer::onEnable() {
    if (auto* r = world().findSystem<Renderer>()) r->add(this);
}

void MeshRenderer::onDisable() {
    if (auto* r = world().findSystem<Renderer>()) r->remove(this);
}

}  // namespace eng
