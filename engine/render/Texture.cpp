/*
 * Fills textures with one colour: solid() makes a new one through resize(), which overwrites the
 * old picture and bumps revision.
 */
#include "engine/render/Texture.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace eng {

namespace {
constexpr int kMaxSide = 16384;
}  // namespace

std::shared_ptr<Texture> Texture::solid(int w, int h, Color c) {
    auto t = std::make_shared<Texture>();
    t->resize(w, h, c);
    return t;
}

void Texture::resize(int w, int h, Color c) {
    if (w < 0 || h < 0 || w > kMaxSide || h > kMaxSide) {
        Log::error("texture size " + std::to_string(w) + "x" + std::to_string(h) + " out of range; clamped");
        // A negative side becomes 0, leaving an empty texture that valid() rejects.
        w = std::clamp(w, 0, kMaxSide);
        h = std::clamp(h, 0, kMaxSide);
    }
    width = w;
    height = h;
    rgba.resize(size_t(w) * size_t(h) * 4);
    // Converted once, then copied to each pixel.
    const uint8_t px[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
    for (size_t i = 0; i < rgba.size(); i += 4) std::copy(px, px + 4, rgba.begin() + i);
    ++revision;
}

}  // namespace eng
