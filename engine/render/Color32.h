// A colour as four bytes (r, g, b, a), the compact form of vertex colours.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace eng {

struct Color32 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
    // Channels clamped to 0..1 and rounded to the nearest byte.
    static constexpr Color32 from(const Color& c) {
        return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
    }
    constexpr Color toColor() const { return Color::rgb8(r, g, b, a); }
    constexpr bool operator==(const Color32&) const = default;

private:
    static constexpr uint8_t toByte(float v) {
        return static_cast<uint8_t>(clamp01(v) * 255.0f + 0.5f);
    }
};

}  // namespace eng
