#include "engine/render/Texture.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace eng {

namespace {
constexpr int kMaxSide = 16384;

uint8_t toByte(float v) { return static_cast<uint8_t>(clamp01(v) * 255.0f + 0.5f); }
}  // namespace

std::shared_ptr<Texture> Texture::solid(int w, int h, Color c) {
    auto t = std::make_shared<Texture>();
    t->resize(w, h, c);
    return t;
}

void Texture::resize(int w, int h, Color c) {
    if (w < 0 || h < 0 || w > kMaxSide || h > kMaxSide) {
        Log::error("texture size " + std::to_string(w) + "x" + std::to_string(h) + " out of range; clamped");
        w = std::clamp(w, 0, kMaxSide);
        h = std::clamp(h, 0, kMaxSide);
    }
    width = w;
    height = h;
    rgba.resize(size_t(w) * size_t(h) * 4);
    const uint8_t px[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
    for (size_t i = 0; i < rgba.size(); i += 4) std::copy(px, px + 4, rgba.begin() + i);
    ++revision;
}

Color Texture::pixel(int x, int y) const {
    if (!valid() || x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
    const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    return Color::rgb8(p[0], p[1], p[2], p[3]);
}

void Texture::setPixel(int x, int y, Color c) {
    if (!valid() || x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
    p[3] = toByte(c.a);
}

}  // namespace eng
