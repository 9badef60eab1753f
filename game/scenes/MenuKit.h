// The menu scene's buttons: a UiKit button whose animator plays a short
// squeeze while held and the shake "shakeanim" on request, optionally an
// intro (pop in from nothing) each time the animator is switched on, and a
// synthesised sound from the scene's SoundManager on every press.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "game/scenes/UiKit.h"

namespace eng {
class Animator;
class Button;
}  // namespace eng

namespace td {

enum class MenuSound { None, Click, Slide, Tap };

struct MenuButton {
    eng::Button* button = nullptr;
    eng::Animator* animator = nullptr;
};

class MenuKit {
public:
    // `intro`: the button starts hidden (scale 0) with its animator off;
    // switching the animator on plays the pop-in.
    static MenuButton button(eng::GameObject& parent, const std::string& name, const UiBox& box,
                             std::string_view caption, eng::Color color, std::function<void()> onClick,
                             MenuSound sound, float fontSize = 30, bool intro = false);
    // Adds the press squeeze, shake and (optionally) intro states to `obj`.
    static eng::Animator& animate(eng::GameObject& obj, bool intro);
    static void play(MenuSound sound);
};

}  // namespace td
