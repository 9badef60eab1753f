/*
 * Draws a string as textured quads, built in two cached stages. relayout splits the text into
 * lines and places glyph boxes in the widget's local units; emitLayers maps those boxes to window
 * pixels and adds the shadow, outline and face copies. emit repeats the first stage only when the
 * text, a layout field or the rect has changed, and the second only when its key differs, as when
 * the widget moves or changes colour. Otherwise it copies the held quads. preferredSize and
 * caretPosition measure the string with the font and do not read the laid glyphs.
 */
#include "engine/ui/Text.h"

#include <charconv>

#include "engine/ui/Font.h"

namespace eng {

void Text::setText(std::string_view t) {
    if (text_ == t) return;
    text_.assign(t.data(), t.size());  // keeps the held storage when it fits
    dirty_ = true;
}

void Text::setInt(long long value) {
    // The longest long long takes 20 characters with its sign, so to_chars cannot run out of room;
    // no terminator is needed, as the view carries the length.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    setText(std::string_view(buf, size_t(res.ptr - buf)));
}

Font* Text::font() const { return Font::standard(bold); }

// Breaks only at '\n' and ignores wrap. Empty text still counts as one line, giving width 0 and
// one line's height.
Vec2 Text::preferredSize() const {
    Font* f = font();
    if (!f) return {0, 0};
    float k = fontSize / f->bakeSize();
    float widest = 0;
    int lines = 1;
    std::string_view s = text_;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '\n') {
            widest = std::max(widest, f->measure(s.substr(start, i - start)));
            if (i < s.size()) ++lines;
            start = i + 1;
        }
    }
    return {widest * k, lines * f->lineHeight() * k * lineSpacing};
}

namespace {

// Calls fn(line) for every line of `s`: split at '\n' and, when maxWidth > 0,
// wrapped at spaces so each line fits maxWidth bake pixels (a single word
// wider than that stays whole on its line).
template <class F>
void forEachLine(const Font& f, std::string_view s, float maxWidth, F&& fn) {
    size_t start = 0;
    for (size_t end = 0; end <= s.size(); ++end) {
        if (end < s.size() && s[end] != '\n') continue;
        std::string_view line = s.substr(start, end - start);
        start = end + 1;
        if (maxWidth <= 0) {
            fn(line);
            continue;
        }
        // With advances of 10 and maxWidth 50, "aa bb cc" passes the limit at its second space
        // (60), so "aa bb" goes out and "cc" starts the next line.
        while (!line.empty()) {
            float w = 0;
            size_t lastSpace = std::string_view::npos, i = 0, cut = line.size();
            while (i < line.size()) {
                size_t at = i;
                uint32_t cp = Font::nextCodepoint(line, i);
                if (cp == ' ') lastSpace = at;
                w += f.glyph(cp).advance;
                if (w > maxWidth && lastSpace != std::string_view::npos) {
                    cut = lastSpace;
                    break;
                }
            }
            fn(line.substr(0, cut));
            // Skips the space at the cut, so each round uses up at least one byte and the loop
            // ends.
            line = cut < line.size() ? line.substr(cut + 1) : std::string_view{};
        }
    }
}

}  // namespace

void Text::relayout(const RectTransform& rt, Font& f) {
    glyphs_.clear();
    const UiRect& r = rt.rect();
    float k = fontSize / f.bakeSize();
    float lh = f.lineHeight() * k * lineSpacing;
    // Line breaking works in bake pixels, so the width is divided by the scale: 300 units at k =
    // 0.5 allow 600. Zero turns wrapping off.
    float maxWidth = wrap && k > 0 ? r.width / k : 0;
    int lines = 0;
    // A first pass only counts lines, because middle and lower alignment need the block's height
    // before any glyph is placed.
    forEachLine(f, text_, maxWidth, [&](std::string_view) { ++lines; });
    float blockH = std::max(lines, 1) * lh;
    int a = static_cast<int>(alignment);
    int col = a % 3, row = a / 3;  // col: left/center/right, row: upper/middle/lower
    float top = row == 0 ? r.y + r.height : row == 1 ? r.y + r.height * 0.5f + blockH * 0.5f : r.y + blockH;
    // The baseline sits `ascent` below the line's top, with the gap shared out evenly.
    float baseline = top - (f.ascent() + (lineSpacing - 1) * f.lineHeight() * 0.5f) * k;

    forEachLine(f, text_, maxWidth, [&](std::string_view line) {
        float w = f.measure(line) * k;
        float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - w;
        for (size_t i = 0; i < line.size();) {
            const Font::Glyph& g = f.glyph(Font::nextCodepoint(line, i));
            // A glyph with an empty box gets no quad but still moves x on by its advance.
            if (g.x1 > g.x0 && g.y1 > g.y0) {
                LaidGlyph& lg = glyphs_.emplace_back();
                // Glyph boxes measure y downwards from the baseline while local y points up, so y1
                // gives the lower edge.
                lg.lo = {x + g.x0 * k, baseline - g.y1 * k};
                lg.hi = {x + g.x1 * k, baseline - g.y0 * k};
                lg.uvLo = {g.u0, g.v0};
                lg.uvHi = {g.u1, g.v1};
            }
            x += g.advance * k;
        }
        baseline -= lh;
    });
    dirty_ = false;
    // The count is part of emit's key, so a new layout forces new quads even if map and colours
    // are unchanged.
    ++layoutCount_;
    laidSize_ = fontSize;
    laidSpacing_ = lineSpacing;
    laidAlign_ = alignment;
    laidBold_ = bold;
    laidWrap_ = wrap;
    laidRect_ = r;
}

// Needs screen_ filled for the current glyphs_, one entry each, which emitLayers does before its
// first call.
void Text::emitGlyphs(std::vector<UiQuad>& out, Vec2 offset, Color c, const Texture* atlas) const {
    const size_t at = out.size();
    out.resize(at + glyphs_.size());
    // Taken after the resize, which may move the vector's storage.
    UiQuad* q = out.data() + at;
    for (size_t i = 0; i < glyphs_.size(); ++i, ++q) {
        const LaidGlyph& g = glyphs_[i];
        const ScreenGlyph& s = screen_[i];
        for (int k = 0; k < 4; ++k) q->p[k] = s.p[k] + offset;
        q->uv[0] = {g.uvLo.x, g.uvLo.y};
        q->uv[1] = {g.uvHi.x, g.uvLo.y};
        q->uv[2] = {g.uvHi.x, g.uvHi.y};
        q->uv[3] = {g.uvLo.x, g.uvHi.y};
        q->color = c;
        q->texture = atlas;
    }
}

void Text::emit(UiDrawList& out, const RectTransform& rt, float) {
    if (text_.empty()) return;
    Font* f = font();
    if (!f) return;  // missing font file: logged when it was looked for, nothing to draw
    const UiRect& r = rt.rect();
    // These fields can change without passing through setText, so they are compared with the
    // values of the last layout.
    if (dirty_ || laidSize_ != fontSize || laidSpacing_ != lineSpacing || laidAlign_ != alignment ||
        laidBold_ != bold || laidWrap_ != wrap || laidRect_.x != r.x || laidRect_.y != r.y || laidRect_.width != r.width ||
        laidRect_.height != r.height)
        relayout(rt, *f);
    Color c = drawColor();
    if (c.a <= 0) return;
    const Texture* atlas = f->atlas().get();
    const EmitKey key{rt.toScreen(), c, shadowColor, outlineColor, shadowOffset, outlineWidth, atlas, layoutCount_,
                      shadow, outline};
    if (!emittedValid_ || !(key == emittedKey_)) {
        emitted_.clear();
        emitLayers(emitted_, rt, c, atlas);
        emittedKey_ = key;
        emittedValid_ = true;
    }
    out.quads.insert(out.quads.end(), emitted_.begin(), emitted_.end());
}

void Text::emitLayers(std::vector<UiQuad>& out, const RectTransform& rt, Color c, const Texture* atlas) {
    // Each glyph goes to window pixels once; the shadow and outline copies
    // are the same corners moved by their offset.
    const UiAffine& m = rt.toScreen();
    screen_.resize(glyphs_.size());
    for (size_t i = 0; i < glyphs_.size(); ++i) {
        const LaidGlyph& g = glyphs_[i];
        ScreenGlyph& s = screen_[i];
        s.p[0] = m.apply({g.lo.x, g.hi.y});
        s.p[1] = m.apply({g.hi.x, g.hi.y});
        s.p[2] = m.apply({g.hi.x, g.lo.y});
        s.p[3] = m.apply({g.lo.x, g.lo.y});
    }
    // Leaves out tx and ty because the corners in screen_ already include them; offsets still turn
    // and scale with the widget.
    auto toScreen = [&m](Vec2 local) { return Vec2{m.a * local.x + m.c * local.y, m.b * local.x + m.d * local.y}; };
    if (shadow) {
        Color sc = shadowColor;
        // Multiplying the alphas lets the shadow fade with the text: 0.5 under a text at 0.5 gives
        // 0.25.
        sc.a *= c.a;
        emitGlyphs(out, toScreen(shadowOffset), sc, atlas);
    }
    if (outline && outlineWidth > 0) {
        Color oc = outlineColor;
        oc.a *= c.a;
        // The diagonal step is d divided by the square root of 2: for width 2 it is about (1.41,
        // 1.41), again 2 units away.
        float d = outlineWidth, e = outlineWidth * 0.7071f;
        const Vec2 offs[8] = {{d, 0}, {-d, 0}, {0, d}, {0, -d}, {e, e}, {-e, e}, {e, -e}, {-e, -e}};
        for (Vec2 o : offs) emitGlyphs(out, toScreen(o), oc, atlas);
    }
    emitGlyphs(out, {0, 0}, c, atlas);
}

}  // namespace eng

namespace eng {

// Places the caret on the first line: offset counts bytes and is cut to that line's length.
// Without a font it returns false and leaves the outputs untouched.
bool Text::caretPosition(const RectTransform& rt, size_t offset, float& x, float& yLo, float& yHi) const {
    Font* f = font();
    if (!f) return false;
    const UiRect& r = rt.rect();
    float k = fontSize / f->bakeSize();
    std::string_view s = text_;
    size_t lineEnd = s.find('\n');
    std::string_view line = s.substr(0, lineEnd);
    offset = std::min(offset, line.size());
    float w = f->measure(line) * k;
    int a = static_cast<int>(alignment);
    int col = a % 3, row = a / 3;
    float x0 = col == 0 ? r.x : col == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - w;
    x = x0 + f->measure(line.substr(0, offset)) * k;
    // All lines count towards the block height, so the top matches relayout's for unwrapped text.
    int lines = 1;
    for (char ch : text_)
        if (ch == '\n') ++lines;
    float lh = f->lineHeight() * k * lineSpacing;
    float blockH = lines * lh;
    float top = row == 0 ? r.y + r.height : row == 1 ? r.y + r.height * 0.5f + blockH * 0.5f : r.y + blockH;
    yHi = top;
    yLo = top - lh;
    return true;
}

}  // namespace eng
