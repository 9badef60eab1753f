// Steady UI frames must not touch the heap: the HUD redraws every frame.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "UiTestWorld.h"

#define FRAME_ALLOCATIONS_OPERATORS
#include "tests/support/FrameAllocations.h"

using namespace eng;

// Builds a small HUD with a text, a radial bar and an animated button, runs it for 400 frames and
// counts heap allocations over the last 200. Each of those frames goes from the key state through
// frameBegin to the button, from the button to the animator, and ends in afterUpdate. The first
// 200 must run before the counting scope opens, since containers still grow there.
TEST(UiSystem, SteadyHudFramesDoNotAllocate) {
    UiTestWorld u;
    auto& speed = u.widget("Speed", {640, 650}, {200, 60}).addComponent<Text>("0");
    speed.outline = true;
    auto& fuelObj = u.widget("Fuel", {640, 600}, {300, 20});
    fuelObj.addComponent<Image>();
    auto& fill = RectTransform::create(fuelObj, "Fill");
    fill.stretchToParent();
    auto& fillImg = fill.gameObject().addComponent<Image>();
    fillImg.fillMethod = FillMethod::Radial360;
    auto& fuel = fuelObj.addComponent<Slider>();
    fuel.fillRect = &fill;
    fuel.interactable = false;
    auto& accelObj = u.widget("Accel", {1100, 100});
    accelObj.addComponent<Image>();
    auto& accel = accelObj.addComponent<Button>();
    accel.hotkeys = {Key::Right};
    auto& anim = accelObj.addComponent<Animator>();
    anim.addState("Idle", 0.1f).key(AnimProperty::ScaleUniform, 0, 1);
    anim.addState("Pressed", 0.1f).key(AnimProperty::ScaleUniform, 0, 0.9f);
    anim.addTransition("Idle", "Pressed").whenBool("accel", true);
    anim.addTransition("Pressed", "Idle").whenBool("accel", false);
    anim.setBool("accel", false);
    u.frame();

    auto oneFrame = [&](int i) {
        u.input.setKey(Key::Right, i % 20 < 10);
        u.ui.frameBegin(u.world);
        anim.setBool("accel", accel.isPressed());
        anim.tick(1.0f / 60);
        speed.setInt(i % 140);
        fuel.setValue(1.0f - (i % 100) / 100.0f);
        fillImg.fillAmount = (i % 100) / 100.0f;
        u.ui.afterUpdate(u.world);
    };
    for (int i = 0; i < 200; ++i) oneFrame(i);  // warm up: lists reach their working sizes
    frame_alloc::Scope scope;
    // The index starts at 0 again, so the counted pass replays the same texts, fills and key
    // presses as the warm-up.
    for (int i = 0; i < 200; ++i) oneFrame(i);
    EXPECT_EQ(scope.allocations(), 0);
    // Guards against a pass where nothing was drawn and so nothing was allocated.
    EXPECT_GT(u.renderer.uiDrawList().quads.size(), 5u);
}
