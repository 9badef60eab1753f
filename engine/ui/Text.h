// A text label drawn with a TrueType font (Font.h): size in canvas units,
// 9-way alignment inside the rect, '\n' starts a new line, optional word
// wrap at spaces to the rect's width.
// setText() does not allocate when the text is unchanged or fits the
// storage already held, so per-frame read-outs (the speed) stay allocation
// free; setInt() formats a whole number without allocating at all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/UiKinds.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace eng {

class Font;

enum class TextAnchor : uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

class Text : public ComponentT<Text, Graphic> {
public:
    static constexpr uint32_t kKindBit = ui_kind::kText;
    using KindOwner = Text;
    Text() {
        raycastTarget = false;
        addKindBits(kKindBit);
    }
    explicit Text(std::string_view text) : Text() { setText(text); }

    float fontSize = 24;                          // canvas units, height of a line's em box, default 24
    TextAnchor alignment = TextAnchor::MiddleCenter; // placement in the rect, default MiddleCenter
    bool bold = false;                            // DejaVu Sans Bold instead of regular, default false
    float lineSpacing = 1;                        // multiple of the font's line height, default 1
    bool wrap = false;                            // breaks lines at spaces to fit the rect's width, default false
    bool outline = false;                         // draws an outline around the glyphs, default false
    Color outlineColor = Color::black();          // outline colour, default opaque black
    float outlineWidth = 1.5f;                    // canvas units, outline thickness, default 1.5
    bool shadow = false;                          // draws a drop shadow, default false
    Color shadowColor{0, 0, 0, 0.5f};             // shadow colour, default half-transparent black
    Vec2 shadowOffset{2, -2};                     // canvas units (y up), shadow displacement, default (2, -2)

    const std::string& text() const { return text_; }
    void setText(std::string_view text);
    void setInt(long long value);
    // Size of the text in canvas units at fontSize (0, 0 without a font).
    Vec2 preferredSize() const;
    // The font drawn with (null when the font file is missing).
    Font* font() const;

    void emit(UiDrawList& out, const RectTransform& rt, float pixelsPerUnit) override;
    // Local position (canvas units about the pivot) of a caret before byte
    // `offset` of the first line: x, and the line's bottom and top y.
    bool caretPosition(const RectTransform& rt, size_t offset, float& x, float& yLo, float& yHi) const;

private:
    struct LaidGlyph {
        Vec2 lo, hi;      // local canvas units about the pivot
        Vec2 uvLo, uvHi;
    };
    void relayout(const RectTransform& rt, Font& f);
    struct ScreenGlyph {
        Vec2 p[4];  // window pixels, clockwise from top-left
    };
    // Appends every glyph moved by `offset` (window pixels) in one go.
    void emitGlyphs(std::vector<UiQuad>& out, Vec2 offset, Color c, const Texture* atlas) const;
    // The shadow, the outline copies and the glyphs themselves, in that order.
    void emitLayers(std::vector<UiQuad>& out, const RectTransform& rt, Color c, const Texture* atlas);

    std::string text_;
    std::vector<LaidGlyph> glyphs_;
    std::vector<ScreenGlyph> screen_;  // glyphs_ in window pixels
    // The quads of the last emit and what they were made from: an unchanged
    // label is copied into the draw list as it is.
    struct EmitKey {
        UiAffine toScreen;
        Color color, shadowColor, outlineColor;
        Vec2 shadowOffset;
        float outlineWidth = 0;
        const Texture* atlas = nullptr;
        uint64_t layout = 0;
        bool shadow = false, outline = false;
        bool operator==(const EmitKey&) const = default;
    };
    std::vector<UiQuad> emitted_;
    EmitKey emittedKey_;
    bool emittedValid_ = false;
    uint64_t layoutCount_ = 0;  // bumped by every relayout
    // What the cached layout was made for.
    bool dirty_ = true;
    float laidSize_ = 0, laidSpacing_ = 0;
    TextAnchor laidAlign_ = TextAnchor::MiddleCenter;
    bool laidBold_ = false;
    bool laidWrap_ = false;
    UiRect laidRect_;
};

}  // namespace eng
