// Encodes an eng::Texture (RGBA8, row 0 at the top, sRGB colours) into the
// bytes of an image file: PNG, JPEG (with a quality), Targa (through stb)
// or OpenEXR (through tinyexr: half floats, linear light, ZIP compressed).
// Failures return false with one error line; nothing throws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace eng {

enum class ImageFormat { Exr, Jpg, Png, Tga };

// The file name ending of a format: ".exr", ".jpg", ".png", ".tga".
const char* imageFileEnding(ImageFormat f);

// `jpgQuality` 1..100 (clamped) is used by Jpg only.
bool encodeImage(const Texture& tex, ImageFormat format, std::vector<uint8_t>& out, int jpgQuality = 95);

}  // namespace eng
