/*
 * Bakes a TrueType file into one texture of glyph coverage and answers the metric and lookup
 * questions of text layout. load() reads the bytes, takes the vertical metrics, packs the glyphs
 * into the first square size that holds them and copies the results into a fixed table; after that
 * the font is only read. standard() puts a two-slot cache in front of load(). measure() walks
 * UTF-8 through nextCodepoint() and glyph(), so broken bytes and uncovered code points both count
 * as '?'.
 */
#include "engine/ui/Font.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Log.h"

// The rasteriser's functions stay private to this file (other modules may
// carry their own copy of the library).
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace eng {

namespace {

// Slot 0 is regular, slot 1 bold. `tried` is kept apart from `fonts` so that a failed load, which
// leaves a null pointer, still counts as done and isn't repeated on every call.
struct StandardFonts {
    std::string paths[2] = {Font::kRegularPath, Font::kBoldPath};
    std::shared_ptr<Font> fonts[2];
    bool tried[2] = {false, false};
};

StandardFonts& standardFonts() {
    static StandardFonts s;
    return s;
}

bool readFile(const std::string& path, std::vector<unsigned char>& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size <= 0 || size > (std::streamoff(1) << 30)) return false;  // empty, unseekable or absurd
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

// Packs both printable ranges into a square atlas of `size` pixels.
bool pack(const std::vector<unsigned char>& data, float px, int size, std::vector<unsigned char>& coverage,
          stbtt_packedchar* ascii, stbtt_packedchar* latin) {
    coverage.assign(size_t(size) * size, 0);
    stbtt_pack_context ctx;
    if (!stbtt_PackBegin(&ctx, coverage.data(), size, size, 0, 1, nullptr)) return false;
    stbtt_pack_range ranges[2] = {};
    ranges[0].font_size = px;
    ranges[0].first_unicode_codepoint_in_range = 32;
    ranges[0].num_chars = 95;  // 32..126
    ranges[0].chardata_for_range = ascii;
    ranges[1].font_size = px;
    ranges[1].first_unicode_codepoint_in_range = 160;
    ranges[1].num_chars = 96;  // 160..255
    ranges[1].chardata_for_range = latin;
    int ok = stbtt_PackFontRanges(&ctx, data.data(), 0, ranges, 2);
    stbtt_PackEnd(&ctx);
    return ok != 0;
}

}  // namespace

std::shared_ptr<Font> Font::load(const std::string& path, float px) {
    // Written as a negated range test so that NaN also falls back to the default.
    if (!(px >= 4 && px <= 256)) {
        Log::error("Font bake size " + std::to_string(px) + " out of range 4..256, using 48");
        px = kDefaultBakeSize;
    }
    std::vector<unsigned char> data;
    if (!readFile(path, data)) {
        Log::error("Font file missing or unreadable: " + path);
        return nullptr;
    }
    stbtt_fontinfo info;
    int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info, data.data(), offset)) {
        Log::error("Not a usable TrueType font: " + path);
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font());
    font->bakeSize_ = px;
    float scale = stbtt_ScaleForPixelHeight(&info, px);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    font->ascent_ = asc * scale;
    // The library gives the descent as a negative number; the minus stores it as a positive
    // distance.
    font->descent_ = -desc * scale;
    font->lineGap_ = gap * scale;

    stbtt_packedchar ascii[95], latin[96];
    std::vector<unsigned char> coverage;
    int size = 256;
    // Tries 256, 512, 1024, 2048 and 4096. `size` ends as the side that worked, and store()
    // divides by it to get uvs, so it must not change after this loop.
    while (!pack(data, px, size, coverage, ascii, latin)) {
        size *= 2;
        if (size > 4096) {
            Log::error("Font atlas does not fit 4096x4096: " + path);
            return nullptr;
        }
    }
    auto store = [&](uint32_t cp, const stbtt_packedchar& pc) {
        // Code point 160 goes to slot 128. The slots of 127 to 159 are never stored, so they stay
        // invalid and glyph() answers '?' for them.
        Glyph& g = font->glyphs_[cp - kFirst];
        g.x0 = pc.xoff;
        g.y0 = pc.yoff;
        g.x1 = pc.xoff2;
        g.y1 = pc.yoff2;
        g.u0 = pc.x0 / float(size);
        g.v0 = pc.y0 / float(size);
        g.u1 = pc.x1 / float(size);
        g.v1 = pc.y1 / float(size);
        g.advance = pc.xadvance;
        g.valid = true;
    };
    for (uint32_t i = 0; i < 95; ++i) store(32 + i, ascii[i]);
    for (uint32_t i = 0; i < 96; ++i) store(160 + i, latin[i]);

    auto tex = std::make_shared<Texture>();
    tex->width = size;
    tex->height = size;
    tex->name = path;
    tex->rgba.resize(size_t(size) * size * 4);
    for (size_t i = 0; i < coverage.size(); ++i) {
        uint8_t* p = &tex->rgba[i * 4];
        p[0] = p[1] = p[2] = 255;
        p[3] = coverage[i];
    }
    font->atlas_ = std::move(tex);
    return font;
}

Font* Font::standard(bool bold) {
    StandardFonts& s = standardFonts();
    int i = bold ? 1 : 0;
    if (!s.tried[i]) {
        s.tried[i] = true;
        s.fonts[i] = load(s.paths[i]);
    }
    return s.fonts[i].get();
}

void Font::setStandardPaths(std::string regular, std::string bold) {
    StandardFonts& s = standardFonts();
    s.paths[0] = std::move(regular);
    s.paths[1] = std::move(bold);
    for (int i = 0; i < 2; ++i) {
        // The cache holds the owning pointer, so raw pointers from standard() must not be used
        // after this.
        s.fonts[i].reset();
        s.tried[i] = false;
    }
}

const Font::Glyph& Font::glyph(uint32_t cp) const {
    if (cp >= kFirst && cp <= kLast && glyphs_[cp - kFirst].valid) return glyphs_[cp - kFirst];
    return glyphs_['?' - kFirst];
}

float Font::measure(std::string_view s) const {
    float w = 0;
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = nextCodepoint(s, i);
        // Stops at the first line break, so text after it adds nothing to the width.
        if (cp == '\n') break;
        w += glyph(cp).advance;
    }
    return w;
}

uint32_t Font::nextCodepoint(std::string_view s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes. A stray
    // continuation byte gives 0. The caller must keep i below s.size(), as s[i] is read unchecked.
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return '?';
    }
    uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            // Steps over the lead byte only, so the byte that broke the sequence is decoded afresh
            // by the next call.
            ++i;
            return '?';
        }
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 41 = 233.
        cp = (cp << 6) | (c & 0x3F);
    }
    i += len;
    return cp;
}

}  // namespace eng
