#include "game/race/NameFit.h"

#include <cstdint>

#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

namespace td {

namespace {

constexpr uint32_t kInvalid = '?';
constexpr std::string_view kEllipsis = "...";

// One code point of strict UTF-8 at `i` (advanced); invalid, overlong,
// surrogate or truncated sequences give kInvalid and skip one byte.
uint32_t decode(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int n = 0;
    uint32_t cp = 0, min = 0;
    if ((b0 & 0xE0) == 0xC0) n = 1, cp = b0 & 0x1Fu, min = 0x80;
    else if ((b0 & 0xF0) == 0xE0) n = 2, cp = b0 & 0x0Fu, min = 0x800;
    else if ((b0 & 0xF8) == 0xF0) n = 3, cp = b0 & 0x07u, min = 0x10000;
    else {
        ++i;
        return kInvalid;
    }
    if (i + static_cast<size_t>(n) >= s.size()) {  // truncated
        ++i;
        return kInvalid;
    }
    for (int k = 1; k <= n; ++k) {
        const unsigned char b = byte(i + static_cast<size_t>(k));
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kInvalid;
        }
        cp = (cp << 6) | (b & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kInvalid;
    }
    i += static_cast<size_t>(n) + 1;
    return cp;
}

bool isControl(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029; }
bool isBlank(uint32_t cp) { return cp == ' ' || cp == 0xA0; }

void append(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

void fitName(std::string_view raw, size_t maxChars, float maxWidth, const eng::Text& label, std::string& out) {
    out.clear();
    const eng::Font* font = maxWidth > 0 ? label.font() : nullptr;
    const float scale = font ? label.fontSize / font->bakeSize() : 0.0f;
    const float ellipsisWidth = font ? font->measure(kEllipsis) * scale : 0.0f;
    auto advance = [&](uint32_t cp) { return font ? font->glyph(cp).advance * scale : 0.0f; };

    size_t kept = 0;          // characters in out
    size_t keptBytes = 0;     // out's length up to the last non-blank
    size_t fitBytes = 0;      // out's length that still leaves room for the ellipsis
    float width = 0;
    bool cut = false;
    size_t i = 0;
    while (i < raw.size()) {
        const uint32_t cp = decode(raw, i);
        if (isControl(cp)) continue;
        if (kept == 0 && isBlank(cp)) continue;  // leading blanks
        const float w = advance(cp);
        if (kept == maxChars || (font && width + w > maxWidth)) {
            cut = true;
            break;
        }
        append(out, cp);
        ++kept;
        width += w;
        if (!isBlank(cp)) keptBytes = out.size();
        if (!font || width + ellipsisWidth <= maxWidth) fitBytes = out.size();
    }
    if (!cut) {
        out.resize(keptBytes);  // trailing blanks
        return;
    }
    // Whatever follows may be only blanks and control characters: then nothing was cut.
    bool more = false;
    for (size_t j = i; j < raw.size() && !more;) {
        const uint32_t cp = decode(raw, j);
        more = !isControl(cp) && !isBlank(cp);
    }
    if (!more) {
        out.resize(keptBytes);
        return;
    }
    // Make room for the ellipsis within both limits, then trim blanks before it.
    size_t end = font ? fitBytes : out.size();
    out.resize(end);
    if (kept >= maxChars && maxChars > kEllipsis.size()) {
        // Three characters of the name give way to the dots.
        size_t chars = 0, pos = 0, lastKeep = 0;
        const size_t keepChars = maxChars - kEllipsis.size();
        while (pos < out.size() && chars < keepChars) {
            decode(out, pos);
            ++chars;
            lastKeep = pos;
        }
        if (chars == keepChars) out.resize(lastKeep);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out.append(kEllipsis);
}

}  // namespace td
