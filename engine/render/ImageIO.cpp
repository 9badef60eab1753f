/*
 * Decodes image bytes into 8-bit RGBA textures or float pictures, and writes textures out as PNG
 * or JPEG. A load runs inside guarded, reads the whole file with readImageFile, then goes by its
 * first bytes: decodeInto handles EXR through exrFromMemory and the rest through stb, while
 * loadBounded sends JPEGs to decodeJpegScaled and shrinks with resize. The declared size is
 * checked before pixels are decoded. Error lines pass through reportError, which follows the
 * thread's own tErrors pointer, so a CollectErrors has to live on the thread that does the
 * decoding.
 */
#include "engine/render/ImageIO.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cerrno>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"
#include "engine/platform/FileWrite.h"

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

#include <csetjmp>
#include <cstdlib>
// libjpeg-turbo: scaled decoding of JPEG photos.
#include <jpeglib.h>

namespace eng {

namespace {

// Where this thread's error lines go: the log, or a worker's list that the
// main loop writes to the log later (the log is the main loop's).
thread_local std::vector<std::string>* tErrors = nullptr;

void reportError(const std::string& text) {
    if (tErrors) tErrors->push_back(text);
    else Log::error(text);
}

// Longest side in pixels that loading and resizing accept. At 4 bytes a pixel, 16384 x 16384 is 1
// GiB, so byte counts still fit a 32-bit size_t.
constexpr int kMaxSide = 16384;

std::string mib(uint64_t bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f MiB", double(bytes) / double(1 << 20));
    return buf;
}

// The size test comes first, so a shorter buffer is not indexed.
bool isExr(std::span<const uint8_t> b) {
    return b.size() >= 4 && b[0] == 0x76 && b[1] == 0x2f && b[2] == 0x31 && b[3] == 0x01;
}

// Refuses sizes the textures cannot hold and pictures over the pixel cap.
bool sizeAllowed(int64_t w, int64_t h, const ImageLimits& limits, const std::string& label) {
    // The sides are tested before the product, so the multiplication below sees at most 16384 x
    // 16384 and cannot overflow.
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        reportError("cannot read image " + label + ": size " + std::to_string(w) + "x" + std::to_string(h) +
                   " out of range (1.." + std::to_string(kMaxSide) + " per side)");
        return false;
    }
    // With the default cap, 4000 x 4000 is exactly 16,000,000 and passes, while 4000 x 4001 is
    // refused.
    if (uint64_t(w) * uint64_t(h) > limits.maxPixels) {
        reportError("cannot read image " + label + ": it declares " + std::to_string(w) + "x" + std::to_string(h) +
                   " pixels, more than the " + std::to_string(limits.maxPixels) + " allowed");
        return false;
    }
    return true;
}

// PNG stores its chunk lengths with the high byte first. Widening each byte before the shift keeps
// the top one out of a signed int.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Deflate cannot expand data much more than 1032 times, so a PNG whose compressed
// pixel data is too short for the pixels it declares is damaged: refuse it
// before the decoder reserves memory for the whole picture.
bool pngDataCanHold(std::span<const uint8_t> b, int64_t w, int64_t h, const std::string& label) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 33 bytes are the 8-byte signature plus the whole IHDR chunk (4 length, 4 type, 13 data, 4
    // checksum), so the reads at 24 and 25 are in range.
    if (b.size() < 33 || !std::equal(kSignature, kSignature + 8, b.begin())) return true;  // not a PNG
    const int depth = b[24], colourType = b[25];
    // Colour type 2 is RGB, 4 is grey with alpha and 6 is RGBA; grey and palette images have one
    // value per pixel.
    const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    // Each row costs one filter byte plus its pixels rounded up to whole bytes: 100 x 100 RGBA at
    // depth 8 is 100 * (1 + 400) = 40100. That needs at least 35 compressed bytes below, as 34 *
    // 1040 + 4096 is only 39456.
    const uint64_t raw = uint64_t(h) * (1 + (uint64_t(w) * uint64_t(channels) * uint64_t(std::max(depth, 1)) + 7) / 8);
    uint64_t compressed = 0;
    for (size_t at = 8; at + 12 <= b.size();) {
        const uint64_t len = be32(&b[at]);
        if (std::memcmp(&b[at + 4], "IDAT", 4) == 0) compressed += len;
        // A chunk has 12 bytes (length, type, checksum) around its data. Capping the length at the
        // buffer size keeps `at` from wrapping where size_t has 32 bits, and an overlong claim
        // still ends the loop.
        at += 12 + size_t(std::min<uint64_t>(len, b.size()));
    }
    if (raw <= compressed * 1040 + 4096) return true;
    reportError("cannot read image " + label + ": its " + std::to_string(compressed) +
               " bytes of pixel data cannot hold the " + std::to_string(w) + "x" + std::to_string(h) +
               " pixels it declares");
    return false;
}

// Values from 1 up, infinity included, become 255. The half added before the cast rounds to
// nearest: 0.25 is 0.537 on the curve, 137.46 with the half added, so 137.
uint8_t linearToSrgb8(float v) {
    if (!(v > 0)) return 0;  // also NaN
    if (v >= 1) return 255;
    float s = v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
    return static_cast<uint8_t>(s * 255.0f + 0.5f);
}

// Owns what tinyexr hands out: the parsed header, the decoded channels and
// the error text, freed on every way out.
struct ExrParts {
    EXRHeader header;
    EXRImage image;
    const char* err = nullptr;
    // Set this straight after parsing: the destructor frees the header only when it is true.
    bool headerParsed = false;
    ExrParts() {
        InitEXRHeader(&header);
        InitEXRImage(&image);
    }
    // The image is freed whatever happened, so its pointers must be valid or null by then;
    // InitEXRImage gives the null state.
    ~ExrParts() {
        FreeEXRImage(&image);
        if (headerParsed) FreeEXRHeader(&header);
        if (err) FreeEXRErrorMessage(err);
    }
    ExrParts(const ExrParts&) = delete;
    ExrParts& operator=(const ExrParts&) = delete;
    // A failing call may leave `err` null, so the caller supplies a text for that case.
    std::string error(const char* fallback) const { return err ? err : fallback; }
};

// Reads one sample as a float. Half channels must have been requested as FLOAT before loading,
// because anything but UINT is read here as 32-bit floats.
float exrSample(const unsigned char* const* channels, int pixelType, int channel, size_t i) {
    if (pixelType == TINYEXR_PIXELTYPE_UINT) return float(reinterpret_cast<const uint32_t*>(channels[channel])[i]);
    return reinterpret_cast<const float*>(channels[channel])[i];
}

bool exrFromMemory(std::span<const uint8_t> bytes, HdrImage& out, const std::string& label,
                   const ImageLimits& limits) {
    ExrParts exr;
    EXRVersion version;
    if (ParseEXRVersionFromMemory(&version, bytes.data(), bytes.size()) != TINYEXR_SUCCESS || version.multipart ||
        version.non_image) {
        reportError("cannot read EXR image " + label + ": not a single-part EXR image");
        return false;
    }
    int rc = ParseEXRHeaderFromMemory(&exr.header, &version, bytes.data(), bytes.size(), &exr.err);
    exr.headerParsed = rc == TINYEXR_SUCCESS;
    if (!exr.headerParsed) {
        reportError("cannot read EXR image " + label + ": " + exr.error("bad header"));
        return false;
    }
    // Both corners of the window belong to the picture, hence the + 1: columns 0..1919 are 1920
    // wide. The 64-bit subtraction cannot overflow, whatever corners the file gives.
    const EXRBox2i& win = exr.header.data_window;
    if (!sizeAllowed(int64_t(win.max_x) - win.min_x + 1, int64_t(win.max_y) - win.min_y + 1, limits, label))
        return false;
    // idx[k] is the file's channel for R, G, B and A in that order, or -1 when absent. A name must
    // be just that letter, so a layered name such as "diffuse.R" does not count; among duplicates
    // the last one wins.
    int idx[4] = {-1, -1, -1, -1};
    for (int c = 0; c < exr.header.num_channels; ++c) {
        // This has to precede the load, which decodes into the requested type; exrSample has no
        // branch for halves.
        if (exr.header.pixel_types[c] == TINYEXR_PIXELTYPE_HALF)
            exr.header.requested_pixel_types[c] = TINYEXR_PIXELTYPE_FLOAT;
        const char* n = exr.header.channels[c].name;
        for (int k = 0; k < 4; ++k)
            if (n[0] == "RGBA"[k] && n[1] == 0) idx[k] = c;
    }
    if (exr.header.num_channels == 1) {
        idx[0] = idx[1] = idx[2] = idx[3] = 0;  // grey: the one channel everywhere, as the format's readers do
    } else if (idx[0] < 0 || idx[1] < 0 || idx[2] < 0) {
        reportError("cannot read EXR image " + label + ": no R, G and B channels");
        return false;
    }
    // A failed decode releases the image itself, but only as many channels as
    // the image says it has, which the decoder sets on success alone: tell it
    // up front, or every damaged file leaks its decoded channels. The
    // pointers it leaves behind are dangling, so the image is ours to free
    // only after a success.
    exr.image.num_channels = exr.header.num_channels;
    rc = LoadEXRImageFromMemory(&exr.image, &exr.header, bytes.data(), bytes.size(), &exr.err);
    // Drops those dangling pointers, so the destructor of `exr` finds nothing to free.
    if (rc != TINYEXR_SUCCESS) InitEXRImage(&exr.image);
    // The size is checked again on the decoded image, because the copy below allocates and indexes
    // with these numbers.
    if (rc != TINYEXR_SUCCESS || exr.image.width <= 0 || exr.image.height <= 0 ||
        !sizeAllowed(exr.image.width, exr.image.height, limits, label)) {
        if (rc != TINYEXR_SUCCESS) reportError("cannot read EXR image " + label + ": " + exr.error("bad data"));
        return false;
    }
    const int w = exr.image.width, h = exr.image.height;
    out.width = w;
    out.height = h;
    out.rgba.assign(size_t(w) * size_t(h) * 4, 0.0f);
    // Copies pixel `from` of the separate channels to pixel `to` of the interleaved output. Only
    // alpha can be missing here, as a lack of R, G or B was refused above, and it then becomes
    // opaque.
    auto put = [&](const unsigned char* const* src, size_t from, size_t to) {
        for (int k = 0; k < 4; ++k)
            out.rgba[to * 4 + size_t(k)] =
                idx[k] < 0 ? 1.0f : exrSample(src, exr.header.requested_pixel_types[idx[k]], idx[k], from);
    };
    if (exr.header.tiled) {
        for (int t = 0; t < exr.image.num_tiles; ++t) {
            const EXRTile& tile = exr.image.tiles[t];
            for (int j = 0; j < tile.height; ++j)
                for (int i = 0; i < tile.width; ++i) {
                    // Offsets count whole tiles: with 64-pixel tiles, offset_x 1 and i 5 is column
                    // 69. Whatever falls outside the picture is skipped.
                    int64_t x = int64_t(tile.offset_x) * exr.header.tile_size_x + i;
                    int64_t y = int64_t(tile.offset_y) * exr.header.tile_size_y + j;
                    if (x < 0 || y < 0 || x >= w || y >= h) continue;
                    // Rows in a tile's buffer lie a full tile width apart, even when the tile
                    // itself is narrower.
                    put(tile.images, size_t(j) * size_t(exr.header.tile_size_x) + size_t(i), size_t(y) * w + size_t(x));
                }
        }
    } else {
        for (size_t i = 0; i < size_t(w) * size_t(h); ++i) put(exr.image.images, i, i);
    }
    return true;
}

bool checkTexture(const Texture& tex, const std::string& path) {
    if (tex.valid()) return true;
    reportError("cannot save image " + path + ": the texture has no valid pixels");
    return false;
}

std::string lowerExtension(const std::string& path) {
    auto dot = path.find_last_of('.');
    if (dot == std::string::npos) return {};
    std::string e = path.substr(dot + 1);
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which bytes above 127 can be as plain char.
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
    return e;
}

// Handed to stb's writers, which deliver a file in pieces; `ctx` must be the byte vector to append
// to.
void appendBytes(void* ctx, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(ctx);
    auto* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

// Loaders are called from scene code that must go on whatever the file is:
// anything thrown inside (out of memory) becomes one error line.
template <class F>
bool guarded(const std::string& label, F&& f) {
    try {
        // A plain false passes through without another line, so guards can nest: the inner one has
        // already reported its failure.
        return f();
    } catch (const std::exception& e) {
        reportError("cannot read image " + label + ": " + e.what());
    } catch (...) {
        reportError("cannot read image " + label + ": unexpected failure");
    }
    return false;
}

// Owns a file descriptor and closes it on every way out. A negative value means the open failed
// and there is nothing to close.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

bool isJpeg(std::span<const uint8_t> b) { return b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff; }

// `mgr` has to stay the first member: libjpeg only knows the jpeg_error_mgr, and jpegFail casts
// that pointer back to the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires error_exit not to return, and its default ends the process. The text is saved
// before the jump, while the error details are still in place.
void jpegFail(j_common_ptr info) {
    auto* e = reinterpret_cast<JpegError*>(info->err);
    e->mgr.format_message(info, e->message);
    std::longjmp(e->jump, 1);
}

void jpegWarning(j_common_ptr, int) {}  // corrupt-data warnings: decode what is there

// Decodes a JPEG at the smallest of 1/1, 1/2, 1/4 and 1/8 of its size whose
// longer side still reaches `atLeast`, so a large photo wanted small never
// exists at full size in memory. The pixel cap applies to what is decoded.
// Plain C inside: nothing with a destructor lives across the jump.
bool decodeJpegScaled(std::span<const uint8_t> bytes, int atLeast, Texture& out, const std::string& label,
                      const ImageLimits& limits) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.emit_message = jpegWarning;
    err.message[0] = 0;
    uint8_t* volatile pixels = nullptr;  // read after the jump
    // The direct call gives 0, and jpegFail comes back here with 1. The jump target has to be set
    // before the first libjpeg call that can fail. `pixels` is still null when the failure
    // precedes the malloc, which free accepts.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(pixels);
        reportError("cannot read image " + label + ": " + err.message);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // The side limit applies to the declared size, whatever scaling would make of it. A side is
    // over the limit here, so sizeAllowed is sure to write the error and return false.
    if (info.image_width > unsigned(kMaxSide) || info.image_height > unsigned(kMaxSide)) {
        jpeg_destroy_decompress(&info);
        return sizeAllowed(info.image_width, info.image_height, limits, label);
    }
    const unsigned longer = std::max(info.image_width, info.image_height);
    // Halves as long as the next step still covers `atLeast`. For 8000 x 6000 and 1024, 4000 and
    // 2000 are enough but 1000 is not, so denom ends at 4 and the picture decodes at 2000 x 1500.
    unsigned denom = 1;
    while (denom < 8 && longer / (denom * 2) >= unsigned(std::max(atLeast, 1))) denom *= 2;
    info.scale_num = 1;
    info.scale_denom = denom;
    // A libjpeg-turbo colour space: four bytes per pixel with alpha set to 255, which is the
    // texture's own layout.
    info.out_color_space = JCS_EXT_RGBA;
    // Works out the scaled size without starting to decode, so the pixel cap can be applied before
    // memory is reserved.
    jpeg_calc_output_dimensions(&info);
    const unsigned w = info.output_width, h = info.output_height;
    if (!sizeAllowed(w, h, limits, label)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    pixels = static_cast<uint8_t*>(std::malloc(size_t(w) * h * 4));
    if (!pixels) {
        jpeg_destroy_decompress(&info);
        reportError("cannot read image " + label + ": out of memory for " + std::to_string(w) + "x" + std::to_string(h));
        return false;
    }
    jpeg_start_decompress(&info);
    // jpeg_read_scanlines advances output_scanline, which both selects the row to write and ends
    // the loop.
    while (info.output_scanline < h) {
        JSAMPROW row = pixels + size_t(info.output_scanline) * w * 4;  // NOLINT: within the buffer
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    out.width = int(w);
    out.height = int(h);
    out.rgba.assign(pixels, pixels + size_t(w) * h * 4);
    std::free(pixels);
    ++out.revision;
    return true;
}

// Chooses the decoder by content: EXR by its magic number, everything else by stb, which
// recognises its own formats. `out` is written only after decoding and the size checks, so a
// refused picture leaves it as it was.
bool decodeInto(std::span<const uint8_t> bytes, Texture& out, const std::string& label, const ImageLimits& limits) {
    if (bytes.empty()) {
        reportError("cannot read image " + label + ": no data");
        return false;
    }
    if (isExr(bytes)) {
        HdrImage hdr;
        if (!exrFromMemory(bytes, hdr, label, limits)) return false;
        out.width = hdr.width;
        out.height = hdr.height;
        out.rgba.resize(hdr.rgba.size());
        // Colours go through the sRGB curve; alpha has none and is only clamped, scaled and
        // rounded.
        for (size_t i = 0; i < hdr.rgba.size(); i += 4) {
            for (int c = 0; c < 3; ++c) out.rgba[i + c] = linearToSrgb8(hdr.rgba[i + c]);
            out.rgba[i + 3] = static_cast<uint8_t>(clamp01(hdr.rgba[i + 3]) * 255.0f + 0.5f);
        }
        ++out.revision;
        return true;
    }
    // stb takes the length as an int, so INT32_MAX holds whatever the limits say. The message
    // names the smaller of the two.
    if (bytes.size() > size_t(INT32_MAX) || bytes.size() > limits.maxFileBytes) {
        reportError("cannot read image " + label + ": " + mib(bytes.size()) + ", more than the " +
                   mib(std::min<uint64_t>(limits.maxFileBytes, INT32_MAX)) + " allowed");
        return false;
    }
    int w = 0, h = 0, channels = 0;
    // Reads the header alone, so the size and PNG checks below run before stb reserves memory for
    // the picture.
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels)) {
        reportError("cannot read image " + label + ": " + stbi_failure_reason());
        return false;
    }
    if (!sizeAllowed(w, h, limits, label) || !pngDataCanHold(bytes, w, h, label)) return false;
    // The final 4 asks for RGBA whatever the file holds; `channels` still receives the file's own
    // count.
    stbi_uc* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!px) {
        reportError("cannot read image " + label + ": " + stbi_failure_reason());
        return false;
    }
    // Takes ownership at once, because the assign below can throw.
    std::unique_ptr<stbi_uc, void (*)(void*)> owned(px, stbi_image_free);
    // The load has written w and h anew, and the copy relies on them.
    if (!sizeAllowed(w, h, limits, label)) return false;
    out.width = w;
    out.height = h;
    out.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
    ++out.revision;
    return true;
}

}  // namespace

bool ImageIO::readImageFile(const std::string& path, std::vector<uint8_t>& out, const ImageLimits& limits) {
    out.clear();
    std::string why;
    Fd f{openRegularFile(path, O_RDONLY, why)};
    if (f.fd < 0) {
        reportError("cannot open image " + path + ": " + why);
        return false;
    }
    struct stat st {};
    // Asks the open descriptor rather than the path, so the size belongs to the very file being
    // read.
    if (::fstat(f.fd, &st) != 0) {
        reportError("cannot open image " + path + ": " + std::strerror(errno));
        return false;
    }
    const uint64_t size = uint64_t(st.st_size);
    if (size > limits.maxFileBytes) {
        reportError("cannot open image " + path + ": " + mib(size) + ", more than the " + mib(limits.maxFileBytes) +
                   " allowed");
        return false;
    }
    return guarded(path, [&] {
        out.resize(size_t(size));
        size_t got = 0;
        // read may return fewer bytes than asked for, so the loop goes on until the buffer is
        // full. A file that grew meanwhile is cut at the size fstat gave.
        while (got < out.size()) {
            ssize_t n = ::read(f.fd, out.data() + got, out.size() - got);
            // A signal interrupted the call before it read anything, so it is simply tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                reportError("cannot read image " + path + ": " + std::strerror(errno));
                out.clear();
                return false;
            }
            if (n == 0) break;  // shrank while reading: take what is there
            got += size_t(n);
        }
        // An empty file succeeds here with no bytes; refusing it is left to the decoders.
        out.resize(got);
        return true;
    });
}

// Writes no error line and applies no ImageLimits, so a caller that goes on to decode still
// depends on the checks made there.
bool ImageIO::probe(std::span<const uint8_t> bytes, int& width, int& height) {
    width = height = 0;
    if (isExr(bytes)) {
        ExrParts exr;
        EXRVersion version;
        if (ParseEXRVersionFromMemory(&version, bytes.data(), bytes.size()) != TINYEXR_SUCCESS) return false;
        exr.headerParsed =
            ParseEXRHeaderFromMemory(&exr.header, &version, bytes.data(), bytes.size(), &exr.err) == TINYEXR_SUCCESS;
        if (!exr.headerParsed) return false;
        width = exr.header.data_window.max_x - exr.header.data_window.min_x + 1;
        height = exr.header.data_window.max_y - exr.header.data_window.min_y + 1;
        return true;
    }
    int channels = 0;
    if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) return false;
    return stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels) != 0;
}

bool ImageIO::loadFromMemory(std::span<const uint8_t> bytes, Texture& out, const std::string& label,
                             const ImageLimits& limits) {
    return guarded(label, [&] { return decodeInto(bytes, out, label, limits); });
}

bool ImageIO::load(const std::string& path, Texture& out, const ImageLimits& limits) {
    return guarded(path, [&] {
        std::vector<uint8_t> bytes;
        if (!readImageFile(path, bytes, limits)) return false;
        if (!decodeInto(bytes, out, path, limits)) return false;
        // A name the caller has set is kept; the path only fills an empty one.
        if (out.name.empty()) out.name = path;
        return true;
    });
}

TexturePtr ImageIO::load(const std::string& path, const ImageLimits& limits) {
    TexturePtr tex;
    bool ok = guarded(path, [&] {
        // Created inside the guard, so running out of memory for the texture itself also ends in
        // nullptr.
        tex = std::make_shared<Texture>();
        return load(path, *tex, limits);
    });
    // `tex` is usually set even when the load failed, hence the test of `ok`.
    return ok ? tex : nullptr;
}

bool ImageIO::loadBounded(const std::string& path, int maxSize, Texture& out, const ImageLimits& limits) {
    return guarded(path, [&] {
        Texture full;
        maxSize = std::clamp(maxSize, 1, kMaxSide);
        std::vector<uint8_t> bytes;
        if (!readImageFile(path, bytes, limits)) return false;
        // Only JPEGs can arrive already reduced. Other formats are decoded in full, so for them
        // the pixel cap counts the original size.
        const bool decoded = isJpeg(bytes) ? decodeJpegScaled(bytes, maxSize, full, path, limits)
                                           : decodeInto(bytes, full, path, limits);
        if (!decoded) return false;
        // A picture within bounds is taken as it is, not enlarged, and its pixels are moved rather
        // than copied.
        if (full.width <= maxSize && full.height <= maxSize) {
            full.name = out.name.empty() ? path : out.name;
            out.width = full.width;
            out.height = full.height;
            out.rgba = std::move(full.rgba);
            out.name = full.name;
            ++out.revision;
            return true;
        }
        // One factor for both sides keeps the aspect ratio: 2000 x 1500 with maxSize 1024 gives
        // 0.512 and so 1024 x 768. The lower bound of 1 is for very thin pictures: 4000 x 1 would
        // otherwise get the height 0.256, rounded to 0.
        float s = float(maxSize) / float(std::max(full.width, full.height));
        int w = std::max(1, int(std::lround(full.width * s))), h = std::max(1, int(std::lround(full.height * s)));
        if (!resize(full, w, h, out)) return false;
        if (out.name.empty()) out.name = path;
        return true;
    });
}

// Keeps the linear float values as they are, without the clamping and sRGB encoding that
// decodeInto applies to an EXR.
bool ImageIO::loadExr(const std::string& path, HdrImage& out, const ImageLimits& limits) {
    return guarded(path, [&] {
        std::vector<uint8_t> bytes;
        if (!readImageFile(path, bytes, limits)) return false;
        if (!isExr(bytes)) {
            reportError("cannot read EXR image " + path + ": not an EXR file");
            return false;
        }
        return exrFromMemory(bytes, out, path, limits);
    });
}

bool ImageIO::save(const std::string& path, const Texture& tex) {
    std::string ext = lowerExtension(path);
    if (ext == "jpg" || ext == "jpeg") return saveJpeg(path, tex);
    return savePng(path, tex);
}

bool ImageIO::savePng(const std::string& path, const Texture& tex) {
    // encodePng checks again, but only this check can name the destination file in the error line.
    if (!checkTexture(tex, path)) return false;
    std::vector<uint8_t> bytes;
    // Encoding finishes in memory before any writing starts, so a failed encode leaves an existing
    // file at `path` alone.
    return encodePng(tex, bytes) && writeFileAtomically(path, bytes);
}

bool ImageIO::encodePng(const Texture& tex, std::vector<uint8_t>& out) {
    out.clear();
    if (!checkTexture(tex, tex.name.empty() ? "(png)" : tex.name)) return false;
    if (!stbi_write_png_to_func(appendBytes, &out, tex.width, tex.height, 4, tex.rgba.data(), tex.width * 4)) {
        reportError("cannot encode PNG " + tex.name);
        return false;
    }
    return true;
}

bool ImageIO::saveJpeg(const std::string& path, const Texture& tex, int quality) {
    if (!checkTexture(tex, path)) return false;
    std::vector<uint8_t> bytes;
    quality = std::clamp(quality, 1, 100);
    // JPEG has no alpha channel, and stb ignores the fourth byte of each pixel.
    if (!stbi_write_jpg_to_func(appendBytes, &bytes, tex.width, tex.height, 4, tex.rgba.data(), quality)) {
        reportError("cannot encode JPEG " + path);
        return false;
    }
    return writeFileAtomically(path, bytes);
}

// Remembers the list in force before, so scopes can nest. They must end in reverse order on the
// thread that made them, because tErrors is per thread, and `into` has to outlive the object.
ImageIO::CollectErrors::CollectErrors(std::vector<std::string>& into) : previous_(tErrors) { tErrors = &into; }
ImageIO::CollectErrors::~CollectErrors() { tErrors = previous_; }

bool ImageIO::resize(const Texture& src, int w, int h, Texture& out) {
    if (!src.valid() || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        reportError("cannot resize image " + src.name + " to " + std::to_string(w) + "x" + std::to_string(h));
        return false;
    }
    // Built apart from `out`, so that `src` and `out` may be the same texture.
    std::vector<uint8_t> dst(size_t(w) * size_t(h) * 4);
    // Source texels per output pixel. Shrinking 5 columns to 2 gives 2.5: pixel 0 averages columns
    // 0..1 and pixel 1 columns 2..4. Enlarging 2 to 4 gives 0.5, and pixels 0 and 1 both take
    // column 0.
    const float sx = float(src.width) / w, sy = float(src.height) / h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Average the source texels covered by this pixel (at least one,
            // the nearest, when enlarging).
            int x0 = int(x * sx), x1 = std::max(x0 + 1, int((x + 1) * sx));
            int y0 = int(y * sy), y1 = std::max(y0 + 1, int((y + 1) * sy));
            // Float rounding could carry the last box past the edge, so its end is held inside the
            // source.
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
            // Each channel is averaged by itself on the stored byte values, with no conversion to
            // linear light and no weighting by alpha. The half rounds to nearest.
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
