/*
 * Turns a valid texture into the bytes of an image file in the caller's vector, without touching
 * the disk. encodeImage is the way in: it empties the vector, refuses a texture without valid
 * pixels and then picks the encoder. The stb formats send their output through appendBytes and
 * share one check at the end, while encodeExr builds float planes, reports its own errors and
 * returns directly.
 */
#include "engine/render/ImageEncode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

// The encoder is compiled here with static linkage, so this copy cannot clash
// with another file's copy of the same single-file library.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <tinyexr.h>

namespace eng {

namespace {

// stb calls this for each piece of output it has ready, so it has to append; `ctx` is the caller's
// output vector.
void appendBytes(void* ctx, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(ctx);
    auto* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

// Undoes the sRGB curve: bytes 0 to 10 lie on its straight part (10 / 255 is 0.039), bytes from 11
// take the power part, and 255 gives 1.0.
float srgbToLinear(uint8_t v) {
    float s = v / 255.0f;
    return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
}

bool encodeExr(const Texture& tex, std::vector<uint8_t>& out) {
    const size_t n = size_t(tex.width) * size_t(tex.height);
    // Channels in the customary alphabetical order A, B, G, R.
    std::vector<float> planes[4];
    for (auto& p : planes) p.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* px = &tex.rgba[i * 4];
        // Alpha is coverage, not light, so it is only scaled to 0..1.
        planes[0][i] = px[3] / 255.0f;
        planes[1][i] = srgbToLinear(px[2]);
        planes[2][i] = srgbToLinear(px[1]);
        planes[3][i] = srgbToLinear(px[0]);
    }
    EXRHeader header;
    InitEXRHeader(&header);
    EXRImage image;
    InitEXRImage(&image);
    float* ptrs[4] = {planes[0].data(), planes[1].data(), planes[2].data(), planes[3].data()};
    image.images = reinterpret_cast<unsigned char**>(ptrs);
    image.width = tex.width;
    image.height = tex.height;
    image.num_channels = 4;
    EXRChannelInfo channels[4];
    std::memset(channels, 0, sizeof channels);
    const char* names[4] = {"A", "B", "G", "R"};
    int pixelTypes[4], requested[4];
    for (int c = 0; c < 4; ++c) {
        // The memset above and the limit of one less than the array keep the name zero-terminated.
        std::strncpy(channels[c].name, names[c], sizeof channels[c].name - 1);
        pixelTypes[c] = TINYEXR_PIXELTYPE_FLOAT;
        // The planes are handed over as 32-bit floats and tinyexr narrows them to halves while
        // saving.
        requested[c] = TINYEXR_PIXELTYPE_HALF;
    }
    header.num_channels = 4;
    header.channels = channels;
    header.pixel_types = pixelTypes;
    header.requested_pixel_types = requested;
    header.compression_type = TINYEXR_COMPRESSIONTYPE_ZIP;
    unsigned char* mem = nullptr;
    const char* err = nullptr;
    size_t size = SaveEXRImageToMemory(&image, &header, &mem, &err);
    if (size == 0 || !mem) {
        Log::error(std::string("cannot encode EXR ") + tex.name + ": " + (err ? err : "unknown error"));
        if (err) FreeEXRErrorMessage(err);
        std::free(mem);
        return false;
    }
    out.assign(mem, mem + size);
    // The header and image only point at local arrays, so this buffer is all there is to free.
    std::free(mem);
    return true;
}

}  // namespace

const char* imageFileEnding(ImageFormat f) {
    switch (f) {
        case ImageFormat::Exr: return ".exr";
        case ImageFormat::Jpg: return ".jpg";
        case ImageFormat::Png: return ".png";
        case ImageFormat::Tga: return ".tga";
    }
    return "";
}

bool encodeImage(const Texture& tex, ImageFormat format, std::vector<uint8_t>& out, int jpgQuality) {
    out.clear();
    if (!tex.valid()) {
        Log::error("cannot encode image " + tex.name + ": the texture has no valid pixels");
        return false;
    }
    const int w = tex.width, h = tex.height;
    const void* px = tex.rgba.data();
    int ok = 0;
    switch (format) {
        case ImageFormat::Exr: return encodeExr(tex, out);
        case ImageFormat::Jpg:
            ok = stbi_write_jpg_to_func(appendBytes, &out, w, h, 4, px, std::clamp(jpgQuality, 1, 100));
            break;
        case ImageFormat::Png: ok = stbi_write_png_to_func(appendBytes, &out, w, h, 4, px, w * 4); break;
        case ImageFormat::Tga: ok = stbi_write_tga_to_func(appendBytes, &out, w, h, 4, px); break;
    }
    // An encoder that reports success but wrote nothing counts as failed too. The clear below
    // drops output appended before the failure.
    if (!ok || out.empty()) {
        Log::error(std::string("cannot encode image ") + tex.name + " as " + imageFileEnding(format));
        out.clear();
        return false;
    }
    return true;
}

}  // namespace eng
