/*
 * Restores linked GL programs from disk files and writes them back, so a program whose driver and
 * sources still match need not be compiled. The constructor builds the driver part of the key and
 * sets enabled_ last; until then load() and store() do nothing. Both derive the path and key from
 * the same helpers, and load() reads the fields in the exact order store() writes them, so the two
 * must change together. Each early exit from load() returns 0, the signal that there is no program
 * to use.
 */
#include "engine/render/GlProgramCache.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/FileWrite.h"
#include "engine/render/GlApi.h"

namespace eng {

namespace {

// File layout, in this machine's byte order (the folder never moves between
// machines; a file from elsewhere fails its key):
//   magic[8] | u32 key length | key | u32 binary format | u32 binary length | binary | u64 checksum
constexpr char kMagic[8] = {'T', 'D', 'G', 'L', 'P', 'R', 'G', '1'};
// The parts whose size never varies: 8 + 4 + 4 + 4 + 8 = 28 bytes, so a file shorter than that
// cannot hold even an empty key and binary.
constexpr size_t kFixedBytes = sizeof kMagic + 4 + 4 + 4 + 8;

uint64_t checksum(const uint8_t* p, size_t n) {  // FNV-1a, 64 bits
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

std::string glString(GLenum what) {
    const GLubyte* s = glGetString(what);
    return s ? reinterpret_cast<const char*>(s) : "";
}

// Copies the raw bytes of v, so T must be a plain value without pointers or padding; callers cast
// to a fixed width first to keep the layout stable.
template <class T>
void put(std::vector<uint8_t>& out, const T& v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof v);
}

// Reads a T at `at` when it fits in `n` bytes; moves `at` past it.
template <class T>
bool take(const std::vector<uint8_t>& in, size_t& at, T& v) {
    // Needs at <= in.size(), or the unsigned subtraction would wrap; load() keeps this true by
    // testing the remaining bytes before each advance.
    if (in.size() - at < sizeof v) return false;
    std::memcpy(&v, in.data() + at, sizeof v);
    at += sizeof v;
    return true;
}

}  // namespace

GlProgramCache::GlProgramCache(std::string folder) : folder_(std::move(folder)) {
    if (folder_.empty()) return;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats <= 0) {  // the driver keeps no binaries (or knows no such query): compile every time
        // glGetError clears one flag per call, so it is drained until empty; a leftover error
        // would be blamed on later, unrelated GL work.
        while (glGetError() != GL_NO_ERROR) {}
        return;
    }
    driver_ = glString(GL_VENDOR) + "\n" + glString(GL_RENDERER) + "\n" + glString(GL_VERSION) + "\n" +
              glString(GL_SHADING_LANGUAGE_VERSION);
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        Log::error("shader cache folder " + folder_ + " cannot be made (" + ec.message() + "); shaders are compiled");
        return;
    }
    enabled_ = true;
}

std::string GlProgramCache::pathOf(const std::string& name) const { return folder_ + "/" + name + ".glprogram"; }

std::string GlProgramCache::key(const std::string& sources) const { return driver_ + "\n\n" + sources; }

uint32_t GlProgramCache::load(const std::string& name, const std::string& sources) {
    if (!enabled_) return 0;
    const std::string path = pathOf(name);
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return 0;  // not cached yet
    auto refuse = [&](const std::string& why) -> uint32_t {
        Log::info("shader cache: " + path + " " + why + "; compiling the shader again");
        return 0;
    };
    if (size < kFixedBytes || size > kMaxFileBytes) return refuse("has an impossible size");
    // The member buffer keeps its capacity, so loading several programs in a row seldom allocates.
    bytes_.resize(size_t(size));
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes_.data()), std::streamsize(size))) return refuse("cannot be read");
    size_t at = 0;
    char magic[8];
    uint32_t keyLength = 0, format = 0, length = 0;
    if (!take(bytes_, at, magic) || std::memcmp(magic, kMagic, sizeof magic) != 0) return refuse("is no program file");
    const std::string want = key(sources);
    // Lengths are compared first, which keeps memcmp inside both the wanted key and the bytes
    // really read.
    if (!take(bytes_, at, keyLength) || keyLength != want.size() || bytes_.size() - at < keyLength ||
        std::memcmp(bytes_.data() + at, want.data(), keyLength) != 0)
        return refuse("is for another driver or other sources");
    at += keyLength;
    // The remainder must match exactly: a binary length of 1000 needs 1008 bytes left, binary plus
    // checksum. This also makes the later step over the binary stay in bounds.
    if (!take(bytes_, at, format) || !take(bytes_, at, length) || bytes_.size() - at != size_t(length) + 8)
        return refuse("is cut short or too long");
    const size_t binaryAt = at;
    at += length;
    uint64_t sum = 0;
    if (!take(bytes_, at, sum) || sum != checksum(bytes_.data() + binaryAt, length))
        return refuse("fails its checksum");
    GLuint p = glCreateProgram();
    glProgramBinary(p, format, bytes_.data() + binaryAt, GLsizei(length));
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(p);
        while (glGetError() != GL_NO_ERROR) {}  // a refused format leaves an error behind
        return refuse("was refused by the driver");
    }
    // The caller owns the returned program and has to delete it.
    return p;
}

void GlProgramCache::store(const std::string& name, const std::string& sources, uint32_t program) {
    if (!enabled_) return;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    // The subtraction reserves room for the fixed fields only; the key is counted in by the size
    // test on the finished buffer.
    if (length <= 0 || size_t(length) > kMaxFileBytes - kFixedBytes) return;
    std::vector<uint8_t> binary(static_cast<size_t>(length));
    GLenum format = 0;
    GLsizei got = 0;
    glGetProgramBinary(program, length, &got, &format, binary.data());
    if (got <= 0) return;
    // The driver may write fewer bytes than it announced, and the stored length and checksum must
    // cover just those written.
    binary.resize(size_t(got));
    const std::string k = key(sources);
    std::vector<uint8_t> out;
    out.reserve(kFixedBytes + k.size() + binary.size());
    out.insert(out.end(), kMagic, kMagic + sizeof kMagic);
    put(out, uint32_t(k.size()));
    out.insert(out.end(), k.begin(), k.end());
    put(out, uint32_t(format));
    put(out, uint32_t(binary.size()));
    out.insert(out.end(), binary.begin(), binary.end());
    put(out, checksum(binary.data(), binary.size()));
    if (out.size() > kMaxFileBytes) return;
    writeFileAtomically(pathOf(name), out);
}

}  // namespace eng
