// Image files to and from eng::Texture: PNG and JPEG (also BMP, TGA and GIF
// on load) through stb, OpenEXR loading through tinyexr. Failures return
// false / nullptr and write one error line naming the file; they never throw.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace eng {

// Linear floating-point RGBA pixels (EXR), row 0 at the top.
struct HdrImage {
    int width = 0;
    int height = 0;
    std::vector<float> rgba;  // width * height * 4
};

class ImageIO {
public:
    // Detects the format from the content (EXR by its magic number). EXR is
    // converted to 8 bits: clamped to 0..1 and encoded to sRGB.
    static bool load(const std::string& path, Texture& out);
    static TexturePtr load(const std::string& path);
    // Loads and, when larger than maxSize on either side, scales down keeping
    // the aspect ratio (the gallery photo of bounded size).
    static bool loadBounded(const std::string& path, int maxSize, Texture& out);
    static bool loadFromMemory(std::span<const uint8_t> bytes, Texture& out, const std::string& label = "memory");

    static bool loadExr(const std::string& path, HdrImage& out);

    // PNG or JPEG by the extension (.png, .jpg/.jpeg; anything else: PNG).
    static bool save(const std::string& path, const Texture& tex);
    static bool savePng(const std::string& path, const Texture& tex);
    static bool saveJpeg(const std::string& path, const Texture& tex, int quality = 90);  // quality 1..100
    static bool encodePng(const Texture& tex, std::vector<uint8_t>& out);

    // Box-filtered downscale (or bilinear upscale) to w x h.
    static bool resize(const Texture& src, int w, int h, Texture& out);
};

}  // namespace eng
