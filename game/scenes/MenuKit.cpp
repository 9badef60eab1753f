/*
 * Wraps a UiKit button with an animator and a press sound. The button's press and release
 * callbacks only flip the animator's "pressed" flag, and the states and transitions set up in
 * animate() turn that flag into movement. Sounds go through the scene's SoundManager, looked up at
 * the moment of the press.
 */
#include "game/scenes/MenuKit.h"

#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "game/audio/SoundManager.h"

namespace td {

namespace {
using eng::AnimProperty;
}

eng::Animator& MenuKit::animate(eng::GameObject& obj, bool intro) {
    auto& a = obj.addComponent<eng::Animator>();
    // Menu movement must not slow down or stop with the game's time scale.
    a.unscaledTime = true;
    if (intro) {
        // The pop-in overshoots to 1.15 at 0.25 s and settles at 1 by 0.4 s, the scale at which
        // "idle" takes over.
        a.addState("intro", 0.4f)
            .key(AnimProperty::ScaleUniform, 0, 0)
            .key(AnimProperty::ScaleUniform, 0.25f, 1.15f)
            .key(AnimProperty::ScaleUniform, 0.4f, 1);
        a.addTransition("intro", "idle").afterExitTime(1);
        // The scale is zeroed by hand because the animator is off at first and cannot apply its
        // own first key.
        obj.transform().setLocalScale({0, 0, 1});
    }
    a.addState("idle", 0.1f).key(AnimProperty::ScaleUniform, 0, 1);
    a.addState("pressed", 0.08f).key(AnimProperty::ScaleUniform, 0, 1).key(AnimProperty::ScaleUniform, 0.08f, 0.9f);
    a.addState("shakeanim", 0.5f)
        .key(AnimProperty::ScaleUniform, 0, 1)
        .key(AnimProperty::ScaleUniform, 0.25f, 1.08f)
        .key(AnimProperty::ScaleUniform, 0.5f, 1)
        .key(AnimProperty::RotationZ, 0, 0)
        .key(AnimProperty::RotationZ, 0.1f, -7)
        .key(AnimProperty::RotationZ, 0.2f, 7)
        .key(AnimProperty::RotationZ, 0.3f, -5)
        .key(AnimProperty::RotationZ, 0.4f, 4)
        .key(AnimProperty::RotationZ, 0.5f, 0);
    a.addTransition("shakeanim", "idle").afterExitTime(1);
    a.addTransition("", "pressed").whenBool("pressed", true);
    a.addTransition("pressed", "idle").whenBool("pressed", false);
    a.setBool("pressed", false);
    a.defaultState = intro ? "intro" : "idle";
    if (intro) a.setEnabled(false);
    return a;
}

void MenuKit::play(MenuSound sound) {
    SoundManager* sm = SoundManager::sm;
    // A scene without a sound manager simply stays silent.
    if (!sm) return;
    switch (sound) {
        case MenuSound::None: break;
        case MenuSound::Click: sm->Play_Clicksound(); break;
        case MenuSound::Slide: sm->Play_Slidesound(); break;
        case MenuSound::Tap: sm->Play_tupsound(); break;
    }
}

MenuButton MenuKit::button(eng::GameObject& parent, const std::string& name, const UiBox& box,
                           std::string_view caption, eng::Color color, std::function<void()> onClick, MenuSound sound,
                           float fontSize, bool intro) {
    MenuButton m;
    m.button = &UiKit::button(parent, name, box, caption, color, std::move(onClick), fontSize);
    m.button->navigable = true;
    m.animator = &animate(m.button->gameObject(), intro);
    // The callbacks capture the animator pointer by value, since the local MenuButton is gone once
    // this method returns.
    eng::Animator* a = m.animator;
    m.button->addOnPress([a, sound] {
        a->setBool("pressed", true);
        play(sound);
    });
    m.button->addOnRelease([a] { a->setBool("pressed", false); });
    return m;
}

}  // namespace td
