#include "engine/ui/ModalCard.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace eng {

namespace {

constexpr float kPadding = 28;        // canvas units inside the card
constexpr float kButtonHeight = 64;   // canvas units
constexpr float kButtonGap = 16;      // canvas units between buttons

Text& addText(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& s, float fontSize,
              bool bold, TextAnchor align) {
    auto& rt = RectTransform::create(parent, name, pos, size);
    auto& t = rt.gameObject().addComponent<Text>(s);
    t.fontSize = fontSize;
    t.bold = bold;
    t.wrap = true;
    t.alignment = align;
    t.color = {0.1f, 0.1f, 0.12f, 1};
    return t;
}

}  // namespace

GameObject& ModalCard::show(World& world, const ModalCardSpec& spec) {
    Canvas& canvas = Canvas::create(world, spec.name, spec.sortOrder);
    GameObject& root = canvas.gameObject();
    root.dontDestroyOnLoad();

    // The backdrop is a raycast target: clicks stop here instead of reaching the game.
    auto& dim = RectTransform::create(root, "Backdrop");
    dim.stretchToParent();
    dim.gameObject().addComponent<Image>().color = {0, 0, 0, 0.55f};

    auto& card = RectTransform::create(root, "Card", {}, spec.size);
    card.gameObject().addComponent<Image>().color = {0.97f, 0.97f, 0.98f, 1};
    GameObject& c = card.gameObject();

    const float w = spec.size.x - 2 * kPadding;
    const float top = spec.size.y * 0.5f - kPadding;
    addText(c, "Title", {0, top - 24}, {w, 48}, spec.title, 34, true, TextAnchor::MiddleCenter);
    const float bodyTop = top - 60;
    const float bodyBottom = -spec.size.y * 0.5f + kPadding + kButtonHeight + kButtonGap;
    addText(c, "Body", {0, (bodyTop + bodyBottom) * 0.5f}, {w, bodyTop - bodyBottom}, spec.body, 22, false,
            TextAnchor::UpperCenter);

    const size_t n = spec.buttons.size();
    if (n == 0) return root;
    const float bw = (w - kButtonGap * static_cast<float>(n - 1)) / static_cast<float>(n);
    const float y = -spec.size.y * 0.5f + kPadding + kButtonHeight * 0.5f;
    for (size_t i = 0; i < n; ++i) {
        const ModalCardButton& b = spec.buttons[i];
        const float x = -w * 0.5f + bw * 0.5f + static_cast<float>(i) * (bw + kButtonGap);
        auto& brt = RectTransform::create(c, b.name, {x, y}, {bw, kButtonHeight});
        brt.gameObject().addComponent<Image>().color = b.color;
        auto& button = brt.gameObject().addComponent<Button>();
        if (b.onClick) button.addOnClick(b.onClick);
        button.cancelButton = b.cancel;
        Text& label = addText(brt.gameObject(), "Label", {}, {bw, kButtonHeight}, b.caption, 24, true,
                              TextAnchor::MiddleCenter);
        label.color = Color::white();
    }
    return root;
}

}  // namespace eng
