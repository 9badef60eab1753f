// Image files to and from eng::Texture: PNG and JPEG (also BMP, TGA and GIF
// on load) through stb, OpenEXR loading through tinyexr, JPEG photos wanted
// small through libjpeg-turbo's scaled decoding. Failures return
// false / nullptr and write one error line naming the file; they never throw.
// Loading reads regular files only (a directory, FIFO or device is refused
// without reading from it) and checks the file size and the pixel count the
// header declares against ImageLimits before anything is decoded, so a
// picture the player dropped in (the profile photo) cannot hang the game or
// take more memory than a large photo would.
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

// What a loaded image may cost; anything larger is refused with an error line.
// The pixel cap is sized for a 32-bit phone: 16 million pixels are 64 MiB
// decoded. A JPEG wanted small (loadBounded) is decoded scaled down, so the
// cap counts the pixels decoded: a 48-megapixel photo read at 1/8 passes.
struct ImageLimits {
    uint64_t maxFileBytes = uint64_t{32} << 20;  // bytes, largest file read, default 32 MiB
    uint64_t maxPixels = 16'000'000;             // width x height decoded at most, default 16 million
};

class ImageIO {
public:
    // Detects the format from the content (EXR by its magic number). EXR is
    // converted to 8 bits: clamped to 0..1 and encoded to sRGB.
    static bool load(const std::string& path, Texture& out, const ImageLimits& limits = {});
    static TexturePtr load(const std::string& path, const ImageLimits& limits = {});
    // Loads and, when larger than maxSize on either side, scales down keeping
    // the aspect ratio (the gallery photo of bounded size). A JPEG is decoded
    // at 1/2, 1/4 or 1/8 of its size where that still covers maxSize.
    // Safe on a worker thread inside a CollectErrors.
    static bool loadBounded(const std::string& path, int maxSize, Texture& out, const ImageLimits& limits = {});
    static bool loadFromMemory(std::span<const uint8_t> bytes, Texture& out, const std::string& label = "memory",
                               const ImageLimits& limits = {});

    static bool loadExr(const std::string& path, HdrImage& out, const ImageLimits& limits = {});

    // Reads a whole image file: regular files only, opened without blocking,
    // at most limits.maxFileBytes. On failure logs one error line naming the
    // file and returns false.
    static bool readImageFile(const std::string& path, std::vector<uint8_t>& out, const ImageLimits& limits = {});
    // Width and height as the encoded header declares them (nothing decoded);
    // false when the format is not recognised.
    static bool probe(std::span<const uint8_t> bytes, int& width, int& height);

    // PNG or JPEG by the extension (.png, .jpg/.jpeg; anything else: PNG).
    static bool save(const std::string& path, const Texture& tex);
    static bool savePng(const std::string& path, const Texture& tex);
    static bool saveJpeg(const std::string& path, const Texture& tex, int quality = 90);  // quality 1..100
    static bool encodePng(const Texture& tex, std::vector<uint8_t>& out);

    // While alive, this thread's error lines are kept in `into` instead of
    // the log (a worker's decode; the main loop logs them afterwards).
    class CollectErrors {
    public:
        explicit CollectErrors(std::vector<std::string>& into);
        ~CollectErrors();
        CollectErrors(const CollectErrors&) = delete;
        CollectErrors& operator=(const CollectErrors&) = delete;

    private:
        std::vector<std::string>* previous_;
    };

    // Box-filtered downscale (or bilinear upscale) to w x h.
    static bool resize(const Texture& src, int w, int h, Texture& out);
};

}  // namespace eng
