// Helpers that build the race and menu widgets the same way everywhere:
// panels, labels, pictures, buttons with a label, display-only bars, and a
// press animation driven by a bool parameter. Positions and sizes are in
// canvas units of the 1280 x 720 reference layout (origin bottom-left).
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace eng {
class Button;
class Image;
class Slider;
class Animator;
}  // namespace eng

namespace td {

struct UiBox {
    eng::Vec2 pos;                  // canvas units from the anchor to the pivot
    eng::Vec2 size{100, 100};       // canvas units
    eng::Vec2 anchor{0.5f, 0.5f};   // fraction of the parent rect (min = max)
};

class UiKit {
public:
    static eng::RectTransform& rect(eng::GameObject& parent, const std::string& name, const UiBox& box);
    // A full-parent panel of one colour.
    static eng::GameObject& fullPanel(eng::GameObject& parent, const std::string& name, eng::Color c);
    static eng::GameObject& panel(eng::GameObject& parent, const std::string& name, const UiBox& box, eng::Color c);
    static eng::Image& image(eng::GameObject& parent, const std::string& name, const UiBox& box,
                             eng::TexturePtr sprite, eng::Color c = eng::Color::white());
    static eng::Text& label(eng::GameObject& parent, const std::string& name, const UiBox& box,
                            std::string_view text, float fontSize, eng::Color c = eng::Color::white(),
                            bool bold = true, eng::TextAnchor align = eng::TextAnchor::MiddleCenter);
    // A coloured button with a centred caption; `onClick` may be empty.
    static eng::Button& button(eng::GameObject& parent, const std::string& name, const UiBox& box,
                               std::string_view caption, eng::Color c, std::function<void()> onClick,
                               float fontSize = 26);
    // A display-only bar: background, fill (the slider's fill rect), range 0..1.
    static eng::Slider& bar(eng::GameObject& parent, const std::string& name, const UiBox& box, eng::Color back,
                            eng::Color fill);
    // A popup or screen that takes the keyboard and controller focus each
    // time it is shown (on `first`, else its first button in reading
    // order): every button inside becomes reachable by the focus.
    static void takesFocus(eng::GameObject& popup, eng::Button* first = nullptr);
    // Idle / Pressed states switched by the bool "accel": the widget shrinks while pressed.
    static eng::Animator& pressAnimation(eng::GameObject& obj);
};

}  // namespace td
