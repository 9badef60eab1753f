// A headless game for driver scripts: Input, the UI system, a null renderer
// and an in-memory preference store, plus a small HUD to look at:
//   Canvas/HUD/Speed   Text "12"
//   Canvas/HUD/Fuel    Image, fill 0.5
//   Canvas/HUD/Accel   Button (counts presses, releases, clicks)
//   Canvas/Result      inactive panel with a Continue button
//   Canvas/Name        InputField
// One line in a test: `ScriptTestWorld g; g.run("at 1 quit");`
#pragma once

#include <string_view>

#include "engine/input/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/script/ScriptDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

struct ScriptTestWorld {
    eng::Prefs prefs;  // outlives the world
    eng::World world;
    eng::Input& input = world.emplaceSystem<eng::Input>();
    eng::UiSystem& ui = world.emplaceSystem<eng::UiSystem>();
    eng::NullRenderer& renderer = world.emplaceSystem<eng::NullRenderer>();
    eng::ScriptDriver& driver = world.emplaceSystem<eng::ScriptDriver>();
    eng::Canvas& canvas = eng::Canvas::create(world, "Canvas");
    eng::GameObject& hud = widget(canvas.gameObject(), "HUD");
    eng::Text& speed = widget(hud, "Speed").addComponent<eng::Text>("12");
    eng::Image& fuel = addFuel();
    eng::Slider& progress = addProgress();
    eng::Button& accel = addButton(hud, "Accel");
    eng::GameObject& result = widget(canvas.gameObject(), "Result");
    eng::Button& cont = addButton(result, "Continue");
    eng::InputField& name = widget(canvas.gameObject(), "Name").addComponent<eng::InputField>();
    int presses = 0, releases = 0, clicks = 0;

    ScriptTestWorld() {
        world.setPrefs(&prefs);
        accel.addOnPress([this] { ++presses; });
        accel.addOnRelease([this] { ++releases; });
        accel.addOnClick([this] { ++clicks; });
        result.setActive(false);
        world.flushPending();
    }

    // Loads `script` and steps 60 frames a second until the World is asked
    // to quit or `maxSeconds` pass. Returns the frames run.
    int run(std::string_view script, float maxSeconds = 30) {
        driver.loadText(script, "test.script");
        return frames(static_cast<int>(maxSeconds * 60));
    }
    int frames(int most) {
        int n = 0;
        while (n < most && !world.quitRequested()) {
            world.step(1.0f / 60);
            ++n;
        }
        return n;
    }

private:
    static eng::GameObject& widget(eng::GameObject& parent, std::string name) {
        return eng::RectTransform::create(parent, std::move(name)).gameObject();
    }
    eng::Image& addFuel() {
        eng::Image& img = widget(hud, "Fuel").addComponent<eng::Image>();
        img.fillMethod = eng::FillMethod::Horizontal;
        img.fillAmount = 0.5f;
        return img;
    }
    // A progress bar over 0..100 at 25, drawn as a full background image.
    eng::Slider& addProgress() {
        eng::GameObject& o = widget(hud, "Progress");
        o.addComponent<eng::Image>().fillAmount = 1;
        auto& s = o.addComponent<eng::Slider>();
        s.interactable = false;
        s.maxValue = 100;
        s.setValueWithoutNotify(25);
        return s;
    }
    static eng::Button& addButton(eng::GameObject& parent, std::string name) {
        eng::GameObject& o = widget(parent, std::move(name));
        o.addComponent<eng::Image>();
        return o.addComponent<eng::Button>();
    }
};
