/*
 * Stores a ghost run as a fixed header followed by samples of equal size, each with a time, a
 * chassis pose and the wheel poses. write encodes the whole track in memory and hands it to an
 * atomic file write; read loads a regular file of bounded size and passes it to decode. Both
 * directions use the same byte offsets, so a layout change has to be made in encode and decode
 * together.
 */
#include "game/ghosts/GhostFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/core/RegularFile.h"
#include "engine/platform/FileWrite.h"

namespace td {

namespace {

constexpr char kMagic[4] = {'T', 'D', 'G', 'H'};
constexpr uint32_t kPoses = 1 + GhostSample::kWheels;
// A 4-byte time plus seven 4-byte floats per pose, hence the 28 bytes decode steps by.
constexpr size_t kSampleBytes = 4 + kPoses * 7 * 4;

// Shifting writes the low byte first on any machine: 0x0102 becomes 02 01 00 00.
void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
void putF32(std::string& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    putU32(out, v);
}
// The cast to unsigned char keeps bytes from 0x80 up from sign-extending into the higher bits.
// Callers make sure that four bytes exist at the offset.
uint32_t getU32(const std::string& in, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}
float getF32(const std::string& in, size_t at) {
    const uint32_t v = getU32(in, at);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

void putPose(std::string& out, const GhostPose& p) {
    for (float f : {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w})
        putF32(out, f);
}
bool getPose(const std::string& in, size_t at, GhostPose& p) {
    float v[7];
    for (int i = 0; i < 7; ++i) {
        v[i] = getF32(in, at + 4 * static_cast<size_t>(i));
        if (!std::isfinite(v[i])) return false;
    }
    p.position = {v[0], v[1], v[2]};
    p.rotation = {v[3], v[4], v[5], v[6]};
    return true;
}

}  // namespace

const char* toString(GhostReadResult r) {
    switch (r) {
    case GhostReadResult::Ok: return "ok";
    case GhostReadResult::Missing: return "missing";
    case GhostReadResult::Unreadable: return "unreadable";
    case GhostReadResult::Truncated: return "truncated";
    case GhostReadResult::BadMagic: return "not a ghost file";
    case GhostReadResult::BadVersion: return "another version";
    case GhostReadResult::BadChecksum: return "bad checksum";
    case GhostReadResult::Invalid: return "invalid values";
    }
    return "?";
}

// Passing an earlier result as crc continues the checksum over a further block, because the
// inversion on entry undoes the one on exit. The table is built once, on the first call.
uint32_t GhostFile::crc32(const void* data, size_t size, uint32_t crc) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ p[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

std::string GhostFile::pathFor(const std::string& dataDir, int level, int truck) {
    return dataDir + "/ghosts/level" + std::to_string(level) + "-truck" + std::to_string(truck) + ".ghost";
}

std::string GhostFile::encode(const GhostTrack& t) {
    std::string out;
    out.reserve(kHeaderBytes + t.samples.size() * kSampleBytes);
    out.append(kMagic, 4);
    putU32(out, kVersion);
    putU32(out, static_cast<uint32_t>(t.level));
    putU32(out, static_cast<uint32_t>(t.truck));
    putF32(out, t.trackLength);
    putF32(out, t.finishTime);
    putU32(out, static_cast<uint32_t>(t.samples.size()));
    putU32(out, kPoses);
    putU32(out, static_cast<uint32_t>(t.samples.size() * kSampleBytes));
    // Fills offset 36; decode ignores its value, but the checksum covers it.
    putU32(out, 0);
    std::string payload;
    payload.reserve(t.samples.size() * kSampleBytes);
    for (const GhostSample& s : t.samples) {
        putF32(payload, s.time);
        putPose(payload, s.chassis);
        for (const GhostPose& w : s.wheels) putPose(payload, w);
    }
    // The inner call covers the 40 header bytes written so far, the outer one continues over the
    // payload. The checksum field itself stays out, as decode's kHeaderBytes - 4 does.
    const uint32_t crc = crc32(payload.data(), payload.size(), crc32(out.data(), out.size()));
    putU32(out, crc);
    out += payload;
    return out;
}

// Works on a local track and assigns out only at the end, so a failed decode leaves the caller's
// track unchanged.
GhostReadResult GhostFile::decode(const std::string& in, GhostTrack& out) {
    // Four wrong leading bytes are enough to report a foreign file; with fewer than four, the
    // input counts as cut off.
    if (in.size() < kHeaderBytes) return in.size() >= 4 && in.compare(0, 4, kMagic, 4) != 0 ? GhostReadResult::BadMagic
                                                                                           : GhostReadResult::Truncated;
    if (in.compare(0, 4, kMagic, 4) != 0) return GhostReadResult::BadMagic;
    if (getU32(in, 4) != kVersion) return GhostReadResult::BadVersion;
    const uint32_t count = getU32(in, 24);
    const uint32_t poses = getU32(in, 28);
    const uint32_t payloadBytes = getU32(in, 32);
    // Limiting count here bounds the resize below, whatever number the file holds.
    if (poses != kPoses || count > kMaxSamples || payloadBytes != count * kSampleBytes) return GhostReadResult::Invalid;
    if (in.size() < kHeaderBytes + payloadBytes) return GhostReadResult::Truncated;
    if (in.size() > kHeaderBytes + payloadBytes) return GhostReadResult::Invalid;
    const uint32_t crc = crc32(in.data() + kHeaderBytes, payloadBytes, crc32(in.data(), kHeaderBytes - 4));
    if (crc != getU32(in, 40)) return GhostReadResult::BadChecksum;

    GhostTrack t;
    t.level = static_cast<int>(getU32(in, 8));
    t.truck = static_cast<int>(getU32(in, 12));
    t.trackLength = getF32(in, 16);
    t.finishTime = getF32(in, 20);
    if (t.level < 0 || t.truck < 0 || !std::isfinite(t.trackLength) || !(t.finishTime > 0) ||
        !std::isfinite(t.finishTime))
        return GhostReadResult::Invalid;
    t.samples.resize(count);
    size_t at = kHeaderBytes;
    // Starting at -1 lets a first sample at 0 pass; later times may repeat but not go back.
    float last = -1;
    for (GhostSample& s : t.samples) {
        s.time = getF32(in, at);
        if (!std::isfinite(s.time) || s.time < last) return GhostReadResult::Invalid;
        last = s.time;
        if (!getPose(in, at + 4, s.chassis)) return GhostReadResult::Invalid;
        for (size_t w = 0; w < GhostSample::kWheels; ++w)
            if (!getPose(in, at + 4 + 28 * (w + 1), s.wheels[w])) return GhostReadResult::Invalid;
        at += kSampleBytes;
    }
    out = std::move(t);
    return GhostReadResult::Ok;
}

GhostReadResult GhostFile::read(const std::string& path, GhostTrack& out) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? GhostReadResult::Missing : GhostReadResult::Unreadable;
    std::string why;
    const int fd = eng::openRegularFile(path, O_RDONLY, why);
    if (fd < 0) return GhostReadResult::Unreadable;
    const size_t maxBytes = kHeaderBytes + size_t{kMaxSamples} * kSampleBytes;
    // The size is taken again from the open descriptor, since the path may have come to name
    // another file after the first stat. The limit bounds the buffer allocated next.
    if (::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return GhostReadResult::Unreadable;
    }
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    // One read may return fewer bytes than asked or be interrupted by a signal. If the file ends
    // early, the buffer is cut to what arrived and decode judges it.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return decode(bytes, out);
}

bool GhostFile::write(const std::string& path, const GhostTrack& track) {
    std::error_code ec;
    // The error code keeps a failure here from throwing; the result reported is that of the write.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return eng::writeFileAtomically(path, encode(track));
}

}  // namespace td
