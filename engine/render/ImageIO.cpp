#include "engine/render/ImageIO.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

// The codecs are compiled here, private to this file, so no other module's
// copy of the same single-file libraries can clash with them at link time.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_HDR
#define STBI_NO_PSD
#define STBI_NO_PIC
#define STBI_NO_PNM
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <tinyexr.h>

namespace eng {

namespace {

constexpr int kMaxSide = 16384;

bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

bool isExr(std::span<const uint8_t> b) {
    return b.size() >= 4 && b[0] == 0x76 && b[1] == 0x2f && b[2] == 0x31 && b[3] == 0x01;
}

uint8_t linearToSrgb8(float v) {
    if (!(v > 0)) return 0;  // also NaN
    if (v >= 1) return 255;
    float s = v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
    return static_cast<uint8_t>(s * 255.0f + 0.5f);
}

bool exrFromMemory(std::span<const uint8_t> bytes, HdrImage& out, const std::string& label) {
    float* pixels = nullptr;
    int w = 0, h = 0;
    const char* err = nullptr;
    int rc = LoadEXRFromMemory(&pixels, &w, &h, bytes.data(), bytes.size(), &err);
    if (rc != TINYEXR_SUCCESS || !pixels || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        Log::error("cannot read EXR image " + label + ": " + (err ? err : "bad size"));
        if (err) FreeEXRErrorMessage(err);
        std::free(pixels);
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    std::free(pixels);
    return true;
}

bool checkTexture(const Texture& tex, const std::string& path) {
    if (tex.valid()) return true;
    Log::error("cannot save image " + path + ": the texture has no valid pixels");
    return false;
}

std::string lowerExtension(const std::string& path) {
    auto dot = path.find_last_of('.');
    if (dot == std::string::npos) return {};
    std::string e = path.substr(dot + 1);
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
    return e;
}

void appendBytes(void* ctx, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(ctx);
    auto* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

}  // namespace

bool ImageIO::loadFromMemory(std::span<const uint8_t> bytes, Texture& out, const std::string& label) {
    if (bytes.empty()) {
        Log::error("cannot read image " + label + ": no data");
        return false;
    }
    if (isExr(bytes)) {
        HdrImage hdr;
        if (!exrFromMemory(bytes, hdr, label)) return false;
        out.width = hdr.width;
        out.height = hdr.height;
        out.rgba.resize(hdr.rgba.size());
        for (size_t i = 0; i < hdr.rgba.size(); i += 4) {
            for (int c = 0; c < 3; ++c) out.rgba[i + c] = linearToSrgb8(hdr.rgba[i + c]);
            out.rgba[i + 3] = static_cast<uint8_t>(clamp01(hdr.rgba[i + 3]) * 255.0f + 0.5f);
        }
        ++out.revision;
        return true;
    }
    int w = 0, h = 0, channels = 0;
    if (bytes.size() > size_t(INT32_MAX)) {
        Log::error("cannot read image " + label + ": file too large");
        return false;
    }
    stbi_uc* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!px) {
        Log::error("cannot read image " + label + ": " + stbi_failure_reason());
        return false;
    }
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        stbi_image_free(px);
        Log::error("cannot read image " + label + ": size out of range");
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
    stbi_image_free(px);
    ++out.revision;
    return true;
}

bool ImageIO::load(const std::string& path, Texture& out) {
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes)) {
        Log::error("cannot open image " + path);
        return false;
    }
    if (!loadFromMemory(bytes, out, path)) return false;
    if (out.name.empty()) out.name = path;
    return true;
}

TexturePtr ImageIO::load(const std::string& path) {
    auto tex = std::make_shared<Texture>();
    if (!load(path, *tex)) return nullptr;
    return tex;
}

bool ImageIO::loadBounded(const std::string& path, int maxSize, Texture& out) {
    Texture full;
    if (!load(path, full)) return false;
    maxSize = std::clamp(maxSize, 1, kMaxSide);
    if (full.width <= maxSize && full.height <= maxSize) {
        full.name = out.name.empty() ? path : out.name;
        out.width = full.width;
        out.height = full.height;
        out.rgba = std::move(full.rgba);
        out.name = full.name;
        ++out.revision;
        return true;
    }
    float s = float(maxSize) / float(std::max(full.width, full.height));
    int w = std::max(1, int(std::lround(full.width * s))), h = std::max(1, int(std::lround(full.height * s)));
    if (!resize(full, w, h, out)) return false;
    if (out.name.empty()) out.name = path;
    return true;
}

bool ImageIO::loadExr(const std::string& path, HdrImage& out) {
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes)) {
        Log::error("cannot open image " + path);
        return false;
    }
    if (!isExr(bytes)) {
        Log::error("cannot read EXR image " + path + ": not an EXR file");
        return false;
    }
    return exrFromMemory(bytes, out, path);
}

bool ImageIO::save(const std::string& path, const Texture& tex) {
    std::string ext = lowerExtension(path);
    if (ext == "jpg" || ext == "jpeg") return saveJpeg(path, tex);
    return savePng(path, tex);
}

bool ImageIO::savePng(const std::string& path, const Texture& tex) {
    if (!checkTexture(tex, path)) return false;
    std::vector<uint8_t> bytes;
    if (!encodePng(tex, bytes)) return false;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f || !f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()))) {
        Log::error("cannot write image " + path);
        return false;
    }
    return true;
}

bool ImageIO::encodePng(const Texture& tex, std::vector<uint8_t>& out) {
    out.clear();
    if (!checkTexture(tex, tex.name.empty() ? "(png)" : tex.name)) return false;
    if (!stbi_write_png_to_func(appendBytes, &out, tex.width, tex.height, 4, tex.rgba.data(), tex.width * 4)) {
        Log::error("cannot encode PNG " + tex.name);
        return false;
    }
    return true;
}

bool ImageIO::saveJpeg(const std::string& path, const Texture& tex, int quality) {
    if (!checkTexture(tex, path)) return false;
    std::vector<uint8_t> bytes;
    quality = std::clamp(quality, 1, 100);
    if (!stbi_write_jpg_to_func(appendBytes, &bytes, tex.width, tex.height, 4, tex.rgba.data(), quality)) {
        Log::error("cannot encode JPEG " + path);
        return false;
    }
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f || !f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()))) {
        Log::error("cannot write image " + path);
        return false;
    }
    return true;
}

bool ImageIO::resize(const Texture& src, int w, int h, Texture& out) {
    if (!src.valid() || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        Log::error("cannot resize image " + src.name + " to " + std::to_string(w) + "x" + std::to_string(h));
        return false;
    }
    std::vector<uint8_t> dst(size_t(w) * size_t(h) * 4);
    const float sx = float(src.width) / w, sy = float(src.height) / h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Average the source texels covered by this pixel (at least one,
            // the nearest, when enlarging).
            int x0 = int(x * sx), x1 = std::max(x0 + 1, int((x + 1) * sx));
            int y0 = int(y * sy), y1 = std::max(y0 + 1, int((y + 1) * sy));
            x1 = std::min(x1, src.width);
            y1 = std::min(y1, src.height);
            float acc[4] = {0, 0, 0, 0};
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx) {
                    const uint8_t* p = &src.rgba[(size_t(yy) * src.width + xx) * 4];
                    for (int c = 0; c < 4; ++c) acc[c] += p[c];
                }
            float n = float((x1 - x0) * (y1 - y0));
            uint8_t* d = &dst[(size_t(y) * w + x) * 4];
            for (int c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>(acc[c] / n + 0.5f);
        }
    out.width = w;
    out.height = h;
    out.rgba = std::move(dst);
    out.filterLinear = src.filterLinear;
    out.repeat = src.repeat;
    if (&out != &src && out.name.empty()) out.name = src.name;
    ++out.revision;
    return true;
}

}  // namespace eng
