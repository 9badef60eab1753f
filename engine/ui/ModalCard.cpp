/*
 * Builds a modal dialog from a spec as a canvas of its own: a dimming backdrop, a shadow, and a
 * card with title band, body text and up to two rows of buttons. show() first estimates the body
 * height, since the card must be tall enough for everything before any part can be placed.
 * Positions inside the card then count from its centre with y upwards. star() is separate and
 * paints a white star texture in memory, which can serve as a button picture and take its colour
 * from the button.
 */
#include "engine/ui/ModalCard.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FocusOnShow.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace eng {

namespace {

constexpr float kPadding = 32;        // canvas units inside the card
constexpr float kBandHeight = 72;     // canvas units, the title band
constexpr float kButtonHeight = 64;   // canvas units
constexpr float kButtonGap = 16;      // canvas units between buttons
constexpr float kPictureSize = 76;    // canvas units, a picture button
constexpr float kBodyFont = 24;       // canvas units
constexpr float kBodyLine = 1.3f;     // body line height, times the font size
const Color kInk{0.12f, 0.13f, 0.16f, 1};

Text& addText(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& s, float fontSize,
              bool bold, TextAnchor align, Color color = kInk) {
    auto& rt = RectTransform::create(parent, name, pos, size);
    auto& t = rt.gameObject().addComponent<Text>(s);
    t.fontSize = fontSize;
    t.bold = bold;
    t.wrap = true;
    t.alignment = align;
    t.color = color;
    return t;
}

// Canvas units the body takes when wrapped at `width` (an estimate from the
// font's advances).
float bodyHeight(const std::string& body, float width) {
    // An empty body takes no height, not even the spare half line.
    if (body.empty()) return 0;
    Font* font = Font::standard(false);
    const float line = kBodyFont * kBodyLine;
    // With no font to measure by, room for four lines is assumed so that the card can still be
    // laid out.
    if (!font || font->bakeSize() <= 0) return 4 * line;
    // Turns bake pixels into canvas units: a font baked at 48 gives 24 / 48 = 0.5.
    const float k = kBodyFont / font->bakeSize();
    float lines = 0.5f;  // half a line spare for word breaks
    size_t start = 0;
    for (;;) {
        size_t end = body.find('\n', start);
        std::string_view para(body.data() + start, (end == std::string::npos ? body.size() : end) - start);
        // An empty paragraph still takes one line. A paragraph of 1000 bake pixels at k = 0.5 is
        // 500 units, so a width of 336 needs 2 lines; alone, with the spare half, that makes 2.5 *
        // 31.2 = 78 units.
        lines += std::max(1.0f, std::ceil(font->measure(para) * k / width));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines * line;
}

Button& addButton(GameObject& card, const ModalCardButton& b, const TexturePtr& picture, Vec2 at, Vec2 size) {
    auto& brt = RectTransform::create(card, b.name, at, size);
    auto& back = brt.gameObject().addComponent<Image>();
    auto& button = brt.gameObject().addComponent<Button>();
    if (picture) {
        back.color = {0, 0, 0, 0};  // the picture alone; the transparent back still takes the taps
        auto& pic = RectTransform::create(brt.gameObject(), "Picture", {}, size);
        auto& img = pic.gameObject().addComponent<Image>();
        img.sprite = picture;
        img.color = b.color;
        img.preserveAspect = true;
        // Lets pointers through to the transparent back, which sits on the object that has the
        // Button.
        img.raycastTarget = false;
    } else {
        back.color = b.color;
        addText(brt.gameObject(), "Label", {}, size, b.caption, 24, true, TextAnchor::MiddleCenter, Color::white());
    }
    if (b.onClick) button.addOnClick(b.onClick);
    button.cancelButton = b.cancel;
    button.navigable = true;
    return button;
}

}  // namespace

GameObject& ModalCard::show(World& world, const ModalCardSpec& spec) {
    Canvas& canvas = Canvas::create(world, spec.name, spec.sortOrder);
    GameObject& root = canvas.gameObject();
    root.dontDestroyOnLoad();

    // The backdrop is a raycast target: clicks stop here instead of reaching the game.
    auto& dim = RectTransform::create(root, "Backdrop");
    dim.stretchToParent();
    dim.gameObject().addComponent<Image>().color = {0, 0, 0, 0.6f};

    // The first buttons of the spec are the picture ones. The clamp keeps the subtraction below
    // from wrapping when the spec asks for more pictures than it has buttons.
    const size_t pictures = std::min(spec.pictureButtons, spec.buttons.size());
    const size_t texts = spec.buttons.size() - pictures;
    const float w = spec.size.x - 2 * kPadding;
    const float body = bodyHeight(spec.body, w);
    const float pictureRow = pictures ? kPictureSize + kButtonGap : 0;
    // Adds up the column from top to bottom. With a body of 78, text buttons and no pictures it is
    // 72 + 32 + 78 + 16 + 0 + 64 + 32 = 294, so a spec height of 240 grows to 294, while a larger
    // one is kept.
    const float needed = kBandHeight + kPadding + body + kButtonGap + pictureRow + (texts ? kButtonHeight : 0) + kPadding;
    const Vec2 size{spec.size.x, std::max(spec.size.y, needed)};

    // A darker edge under the card gives it some depth.
    RectTransform::create(root, "Shadow", {0, -6}, {size.x + 8, size.y + 8})
        .gameObject()
        .addComponent<Image>()
        .color = {0, 0, 0, 0.35f};
    auto& card = RectTransform::create(root, "Card", {}, size);
    card.gameObject().addComponent<Image>().color = {0.97f, 0.97f, 0.98f, 1};
    GameObject& c = card.gameObject();

    const float top = size.y * 0.5f;
    auto& band = RectTransform::create(c, "TitleBand", {0, top - kBandHeight * 0.5f}, {size.x, kBandHeight});
    band.gameObject().addComponent<Image>().color = spec.accent;
    addText(band.gameObject(), "Title", {}, {w, kBandHeight}, spec.title, 32, true, TextAnchor::MiddleCenter,
            Color::white());
    const float bodyTop = top - kBandHeight - kPadding;
    // The height is kept at 1 or more so that an empty body doesn't make a rect of zero height.
    addText(c, "Body", {0, bodyTop - body * 0.5f}, {w, std::max(body, 1.0f)}, spec.body, kBodyFont, false,
            TextAnchor::UpperCenter);

    // Filled in the order of the spec, so focusButton indexes both lists alike.
    std::vector<Button*> made;
    const float textY = -size.y * 0.5f + kPadding + kButtonHeight * 0.5f;
    // The picture row sits one gap above the text row, or takes its place at the bottom when there
    // are no text buttons.
    const float pictureY = (texts ? textY + kButtonHeight * 0.5f + kButtonGap : -size.y * 0.5f + kPadding) +
                           kPictureSize * 0.5f;
    // Text buttons share the inner width equally: with w = 536 and two buttons each gets (536 -
    // 16) / 2 = 260, centred at -138 and 138. The test for `texts` avoids a division by zero.
    const float bw = texts ? (w - kButtonGap * static_cast<float>(texts - 1)) / static_cast<float>(texts) : 0;
    const float rowW = static_cast<float>(pictures) * kPictureSize + static_cast<float>(pictures ? pictures - 1 : 0) * kButtonGap;
    for (size_t i = 0; i < spec.buttons.size(); ++i) {
        const ModalCardButton& b = spec.buttons[i];
        if (i < pictures) {
            // Picture buttons keep their size and are centred as a group: three make a row of 260,
            // with centres at -92, 0 and 92.
            const float x = -rowW * 0.5f + kPictureSize * 0.5f + static_cast<float>(i) * (kPictureSize + kButtonGap);
            made.push_back(&addButton(c, b, spec.buttonPicture, {x, pictureY}, {kPictureSize, kPictureSize}));
        } else {
            const float x = -w * 0.5f + bw * 0.5f + static_cast<float>(i - pictures) * (bw + kButtonGap);
            made.push_back(&addButton(c, b, nullptr, {x, textY}, {bw, kButtonHeight}));
        }
    }
    auto& focus = root.addComponent<FocusOnShow>();
    // A negative or too large index leaves `first` null.
    if (spec.focusButton >= 0 && static_cast<size_t>(spec.focusButton) < made.size())
        focus.first = made[static_cast<size_t>(spec.focusButton)];
    return root;
}

TexturePtr ModalCard::star(int size) {
    auto t = std::make_shared<Texture>();
    t->resize(size, size, Color::clear());
    t->name = "star";
    // The ten corners, outer and inner radius in turn, the first one up.
    std::array<Vec2, 10> p;
    for (int i = 0; i < 10; ++i) {
        // Corners are 36 degrees apart, starting at -90; v grows downwards here, so that one
        // points up. The centre at 0.53 balances the margins: the top tip is at 0.05 and the
        // lowest tips near 0.92.
        const float a = static_cast<float>(i) * 3.14159265f / 5 - 3.14159265f / 2;
        const float r = i % 2 ? 0.2f : 0.48f;
        p[static_cast<size_t>(i)] = {0.5f + r * std::cos(a), 0.53f + r * std::sin(a)};
    }
    auto inside = [&p](float u, float v) {
        bool in = false;
        // Even-odd test: each edge crossed to the right of the point flips the result. j trails i
        // and starts at the last corner, which closes the outline. An edge with equal y at both
        // ends fails the first comparison, so the division never has a zero divisor.
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
            if ((p[i].y > v) != (p[j].y > v) && u < (p[j].x - p[i].x) * (v - p[i].y) / (p[j].y - p[i].y) + p[i].x)
                in = !in;
        return in;
    };
    constexpr int kSub = 4;  // 4 x 4 samples a pixel: smooth edges
    const float px = 1.0f / static_cast<float>(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx)
                    hits += inside((static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSub) * px,
                                   (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSub) * px);
            // Coverage goes into alpha over plain white: 8 hits of 16 give 0.5. Pixels without a
            // hit keep the clear colour set at the start.
            if (hits) t->setPixel(x, y, {1, 1, 1, static_cast<float>(hits) / (kSub * kSub)});
        }
    ++t->revision;
    return t;
}

}  // namespace eng
