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
    Color pixel(int x, int y) const;
    void setPixel(int x, int y, Color c);
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace eng
