// A picture in memory (RGBA8, row 0 at the top). The renderer uploads it to
// the GPU on first use and again whenever `revision` changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/GpuId.h"

namespace eng {

struct Texture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes
    std::string name;
    uint32_t revision = 1;      // bump after editing the pixels
    bool filterLinear = true;   // bilinear filtering (false: nearest), default true
    bool repeat = false;        // wrap uvs outside 0..1 (false: clamp to edge), default false
    GpuId gpuId;                // identity of the GPU copy (fresh for every Texture object)

    static std::shared_ptr<Texture> solid(int w, int h, Color c);
    // Resizes to w x h (each clamped to 0..16384) filled with c; bumps revision.
    void resize(int w, int h, Color c = Color::clear());
    bool valid() const { return width > 0 && height > 0 && rgba.size() == size_t(width) * size_t(height) * 4; }
    // Out-of-range reads give Color::clear(); out-of-range writes are ignored.
    // Inline: the painters call them for every pixel of every shape.
    Color pixel(int x, int y) const {
        if (!valid() || x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
        const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        return Color::rgb8(p[0], p[1], p[2], p[3]);
    }
    void setPixel(int x, int y, Color c) {
        if (!valid() || x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        p[0] = toByte(c.r);
        p[1] = toByte(c.g);
        p[2] = toByte(c.b);
        p[3] = toByte(c.a);
    }
    // 0..1 to 0..255, rounded; out-of-range values clamped.
    static uint8_t toByte(float v) { return static_cast<uint8_t>(clamp01(v) * 255.0f + 0.5f); }
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace eng
