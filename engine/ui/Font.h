// A TrueType font baked into a glyph atlas (stb_truetype). The atlas is an
// RGBA texture, white with the glyph coverage in alpha, so labels tint it.
// Covers printable ASCII and Latin-1; other code points draw as '?'.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Texture.h"

namespace eng {

class Font {
public:
    struct Glyph {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // bake pixels about the pen on the baseline, y down
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas uvs
        float advance = 0;                     // bake pixels
        bool valid = false;
    };

    static constexpr float kDefaultBakeSize = 48.0f;  // px, glyph height the atlas is baked at (fits 512x512)
    static constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    // Loads and bakes a font file; null (and an error line) when the file is
    // missing or not a usable TrueType font.
    static std::shared_ptr<Font> load(const std::string& path, float bakePixelHeight = kDefaultBakeSize);
    // The shared regular or bold font, loaded on first use; null when missing
    // (logged once per path).
    static Font* standard(bool bold);
    // Replaces the paths of the shared fonts (tests, other installs) and drops the cache.
    static void setStandardPaths(std::string regular, std::string bold);

    // The glyph of a code point, or the '?' glyph for code points the atlas lacks.
    const Glyph& glyph(uint32_t codepoint) const;
    float bakeSize() const { return bakeSize_; }
    float ascent() const { return ascent_; }    // bake pixels above the baseline
    float descent() const { return descent_; }  // bake pixels below the baseline (positive)
    float lineHeight() const { return ascent_ + descent_ + lineGap_; }
    const TexturePtr& atlas() const { return atlas_; }

    // Width in bake pixels of one line of UTF-8 text.
    float measure(std::string_view utf8) const;
    // Decodes one UTF-8 code point at `i` and advances i (invalid bytes give '?').
    static uint32_t nextCodepoint(std::string_view s, size_t& i);

private:
    Font() = default;
    static constexpr uint32_t kFirst = 32, kLast = 255;
    std::array<Glyph, kLast - kFirst + 1> glyphs_{};
    float bakeSize_ = kDefaultBakeSize;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    TexturePtr atlas_;
};

}  // namespace eng
