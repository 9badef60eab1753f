/*
 * Builds widgets as child objects under a given parent and returns references to them, so the
 * caller can adjust or wire them further. Most helpers start from rect() for placement and then
 * add an image, text or control on top; button() and bar() are composed from panel(). Decorative
 * images have their raycast target turned off so that presses reach the control behind them.
 */
#include "game/scenes/UiKit.h"

#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/FocusOnShow.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

namespace td {

// The anchor is passed as both minimum and maximum, so the widget keeps its fixed size when the
// parent is resized.
eng::RectTransform& UiKit::rect(eng::GameObject& parent, const std::string& name, const UiBox& box) {
    return eng::RectTransform::create(parent, name, box.pos, box.size, box.anchor, box.anchor);
}

eng::GameObject& UiKit::fullPanel(eng::GameObject& parent, const std::string& name, eng::Color c) {
    auto& rt = eng::RectTransform::create(parent, name);
    rt.stretchToParent();
    auto& img = rt.gameObject().addComponent<eng::Image>();
    img.color = c;
    return rt.gameObject();
}

eng::GameObject& UiKit::panel(eng::GameObject& parent, const std::string& name, const UiBox& box, eng::Color c) {
    auto& rt = rect(parent, name, box);
    rt.gameObject().addComponent<eng::Image>().color = c;
    return rt.gameObject();
}

eng::Image& UiKit::image(eng::GameObject& parent, const std::string& name, const UiBox& box, eng::TexturePtr sprite,
                         eng::Color c) {
    auto& rt = rect(parent, name, box);
    auto& img = rt.gameObject().addComponent<eng::Image>();
    img.sprite = std::move(sprite);
    img.color = c;
    img.raycastTarget = false;
    return img;
}

// Every label gets a mostly opaque black outline, which keeps it readable over bright backgrounds.
eng::Text& UiKit::label(eng::GameObject& parent, const std::string& name, const UiBox& box, std::string_view text,
                        float fontSize, eng::Color c, bool bold, eng::TextAnchor align) {
    auto& rt = rect(parent, name, box);
    auto& t = rt.gameObject().addComponent<eng::Text>(text);
    t.fontSize = fontSize;
    t.color = c;
    t.bold = bold;
    t.alignment = align;
    t.outline = true;
    t.outlineColor = {0, 0, 0, 0.8f};
    return t;
}

// The panel's own image stays a raycast target and receives the press. An empty onClick adds no
// handler, and an empty caption creates no label object.
eng::Button& UiKit::button(eng::GameObject& parent, const std::string& name, const UiBox& box,
                           std::string_view caption, eng::Color c, std::function<void()> onClick, float fontSize) {
    eng::GameObject& o = panel(parent, name, box, c);
    // A darker lower edge gives the button some depth.
    panel(o, "Edge", {{0, -box.size.y * 0.5f + 4}, {box.size.x, 8}, {0.5f, 0.5f}},
          {c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, c.a})
        .getComponent<eng::Image>()
        ->raycastTarget = false;
    auto& b = o.addComponent<eng::Button>();
    if (onClick) b.addOnClick(std::move(onClick));
    if (!caption.empty()) label(o, "Label", {{0, 2}, box.size, {0.5f, 0.5f}}, caption, fontSize);
    return b;
}

eng::Slider& UiKit::bar(eng::GameObject& parent, const std::string& name, const UiBox& box, eng::Color back,
                        eng::Color fill) {
    eng::GameObject& o = panel(parent, name, box, back);
    auto& frt = eng::RectTransform::create(o, "Fill");
    frt.stretchToParent();
    auto& fimg = frt.gameObject().addComponent<eng::Image>();
    fimg.color = fill;
    fimg.raycastTarget = false;
    // The slider serves purely as a value display: it refuses input, and the fill rect follows its
    // value. The starting zero is set without notifying listeners.
    auto& s = o.addComponent<eng::Slider>();
    s.interactable = false;
    s.fillRect = &frt;
    s.setValueWithoutNotify(0);
    o.getComponent<eng::Image>()->raycastTarget = false;
    return s;
}

namespace {
// Walks the whole subtree, including the object itself. Buttons added after this call are not
// marked.
void makeNavigable(eng::GameObject& obj) {
    if (auto* b = obj.getComponent<eng::Button>()) b->navigable = true;
    for (eng::Transform* child : obj.transform().children()) makeNavigable(child->gameObject());
}
}  // namespace

// Call this once the popup's buttons exist, since they are made navigable here and now.
void UiKit::takesFocus(eng::GameObject& popup, eng::Button* first) {
    makeNavigable(popup);
    popup.addComponent<eng::FocusOnShow>().first = first;
}

eng::Animator& UiKit::pressAnimation(eng::GameObject& obj) {
    auto& a = obj.addComponent<eng::Animator>();
    // Unscaled time lets the press still animate while game time is slowed or stopped.
    a.unscaledTime = true;
    a.addState("Idle", 0.1f).key(eng::AnimProperty::ScaleUniform, 0, 1);
    // The scale goes from 1 to 0.88 over the state's full 0.08 seconds, so a widget 100 wide
    // shrinks to 88.
    a.addState("Pressed", 0.08f)
        .key(eng::AnimProperty::ScaleUniform, 0, 1)
        .key(eng::AnimProperty::ScaleUniform, 0.08f, 0.88f);
    // The two transitions test opposite values of one bool, so callers just set "accel" and the
    // state follows in both directions.
    a.addTransition("Idle", "Pressed").whenBool("accel", true);
    a.addTransition("Pressed", "Idle").whenBool("accel", false);
    a.setBool("accel", false);
    return a;
}

}  // namespace td
