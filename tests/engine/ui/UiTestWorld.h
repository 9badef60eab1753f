// A headless world with input, the UI system, a null renderer (1280x720)
// and one canvas at the reference resolution, so canvas units are window
// pixels with y flipped: window y = 720 - canvas y.
#pragma once

#include "engine/input/Input.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

struct UiTestWorld {
    eng::World world;
    eng::Input& input = world.emplaceSystem<eng::Input>();
    eng::UiSystem& ui = world.emplaceSystem<eng::UiSystem>();
    eng::NullRenderer& renderer = world.emplaceSystem<eng::NullRenderer>();
    eng::Canvas& canvas = eng::Canvas::create(world, "Canvas");

    UiTestWorld() { world.time().maximumDeltaTime = 1; }  // frames as long as a test asks

    eng::GameObject& root() { return canvas.gameObject(); }
    // A widget centred at a canvas point (bottom-left origin, y up).
    eng::GameObject& widget(eng::GameObject& parent, std::string name, eng::Vec2 center, eng::Vec2 size = {100, 100}) {
        return eng::RectTransform::create(parent, std::move(name), center, size, {0, 0}, {0, 0}).gameObject();
    }
    eng::GameObject& widget(std::string name, eng::Vec2 center, eng::Vec2 size = {100, 100}) {
        return widget(root(), std::move(name), center, size);
    }
    // A window-pixel point from a canvas point.
    static eng::Vec2 px(eng::Vec2 canvas) { return {canvas.x, 720 - canvas.y}; }
    void frame(float dt = 1.0f / 60) { world.step(dt); }
    void click(eng::Vec2 canvasPoint) {
        input.setMousePosition(px(canvasPoint));
        input.setMouseButton(0, true);
        frame();
        input.setMouseButton(0, false);
        frame();
    }
};
