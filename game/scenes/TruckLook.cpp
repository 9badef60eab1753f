/*
 * Resizes and repaints the shared wheel parts whenever a look is enabled, with the same
 * proportions as TruckBodyBuilder; nothing is restored when it goes off.
 */
#include "game/scenes/TruckLook.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Transform.h"

namespace {
// Skips missing objects; without a material just the size changes.
void dress(eng::GameObject* o, const eng::Vec3& scale, const eng::MaterialPtr& mat) {
    if (!o) return;
    o->transform().setLocalScale(scale);
    if (mat)
        if (auto* mr = o->getComponent<eng::MeshRenderer>()) mr->material = mat;
}
}  // namespace

void TruckLook::onEnable() {
    float d = tyreRadius * 2;
    for (auto* t : tyres) dress(t, {tyreWidth, d, d}, tyreMaterial);
    for (auto* r : rims) dress(r, {tyreWidth + 0.04f, d * 0.55f, d * 0.55f}, rimMaterial);
    for (auto* s : spokes) dress(s, {tyreWidth + 0.06f, d * 0.52f, 0.1f}, rimMaterial);
}
