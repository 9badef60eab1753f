/*
 * Turns a window size into a canvas scale, and keeps the canvas registered with the UI system
 * between onEnable and onDisable.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace eng {

float Canvas::scaleFactor(Vec2 viewport) const {
    if (viewport.x <= 0 || viewport.y <= 0) return 1;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;  // bad setting: pixels as units
    float m = clamp01(matchWidthOrHeight);
    // Averaging logarithms makes doubling and halving cancel out. A 2560x720 window on a 1280x720
    // reference gives lw 1 and lh 0; at match 0.5 the scale is 2^0.5, about 1.41.
    float lw = std::log2(viewport.x / referenceResolution.x);
    float lh = std::log2(viewport.y / referenceResolution.y);
    return std::exp2(lerp(lw, lh, m));
}

Vec2 Canvas::canvasSize(Vec2 viewport) const {
    float s = scaleFactor(viewport);
    return {viewport.x / s, viewport.y / s};
}

Canvas& Canvas::create(World& world, std::string name, int order) {
    GameObject& obj = world.createObject(std::move(name));
    obj.addComponent<RectTransform>();
    auto& c = obj.addComponent<Canvas>();
    c.sortOrder = order;
    return c;
}

void Canvas::onEnable() {
    // The negated form also catches NaN, which a plain <= 0 test would let through.
    if (!(referenceResolution.x > 0 && referenceResolution.y > 0)) {
        Log::error("Canvas '" + gameObject().name() + "': reference resolution must be positive, using 1280x720");
        referenceResolution = {1280, 720};
    }
    if (auto* ui = world().findSystem<UiSystem>()) ui->addCanvas(*this);
}

void Canvas::onDisable() {
    if (auto* ui = world().findSystem<UiSystem>()) ui->removeCanvas(*this);
}

}  // namespace eng
