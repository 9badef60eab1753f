/*
 * Converts between WAVE bytes and audio clips. load reads a whole file into memory and hands it to
 * parse, which walks the chunks, remembers the format and where the samples lie, and decodes them
 * only after the walk, so the two chunks may come in either order. save builds the complete file
 * in memory before it opens the target. Numbers are put together byte by byte, so the host's byte
 * order does not matter.
 */
#include "engine/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Log.h"

namespace eng {

namespace {

uint32_t le32(const unsigned char* p) {
    // The top byte is widened to unsigned first, since shifting a value of 128 or more by 24 would
    // not fit a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void put32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void put16(std::vector<unsigned char>& out, uint16_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

// Returns a null clip so that callers can log and leave in one statement.
ClipRef fail(const std::string& name, const char* why) {
    Log::error("wav '" + name + "': " + why);
    return nullptr;
}

}  // namespace

ClipRef WavFile::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(path, "cannot be opened");
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Without a slash, find_last_of gives npos, and adding 1 wraps it to 0, which keeps the whole
    // path as the name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    return parse(name, bytes.data(), bytes.size());
}

ClipRef WavFile::parse(const std::string& name, const unsigned char* data, size_t size) {
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return fail(name, "not a RIFF WAVE file");
    int format = 0, channels = 0, rate = 0, bits = 0;
    const unsigned char* pcm = nullptr;
    size_t pcmSize = 0;
    for (size_t at = 12; at + 8 <= size;) {
        const uint32_t len = le32(data + at + 4);
        const unsigned char* body = data + at + 8;
        const size_t avail = size - at - 8;
        if (std::memcmp(data + at, "fmt ", 4) == 0) {
            if (len < 16 || avail < 16) return fail(name, "format chunk is too short");
            format = le16(body);
            channels = le16(body + 2);
            rate = static_cast<int>(le32(body + 4));
            bits = le16(body + 14);
            // Two bytes are read at offset 24, so the chunk must both declare and really hold 26.
            if (format == 0xFFFE && len >= 26 && avail >= 26)
                format = le16(body + 24);  // extensible: sub-format
        } else if (std::memcmp(data + at, "data", 4) == 0) {
            pcm = body;
            pcmSize = std::min<size_t>(len, avail);  // a cut-off file keeps what it has
        }
        // Chunks are padded to an even length: a 5-byte body moves on by 8 + 5 + 1 = 14 bytes. The
        // pad byte is not counted in len.
        at += 8 + static_cast<size_t>(len) + (len & 1);
        if (len > size) break;
    }
    if (!format) return fail(name, "has no format chunk");
    if (!pcm) return fail(name, "has no sample data");
    if (format == 1 && bits == 16) {
        // The division drops an incomplete last sample, so 5 bytes give 2 samples.
        std::vector<int16_t> s(pcmSize / 2);
        for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(le16(pcm + 2 * i));
        return AudioClip::fromInt16(name, channels, rate, std::move(s));
    }
    if (format == 3 && bits == 32) {
        std::vector<float> s(pcmSize / 4);
        for (size_t i = 0; i < s.size(); ++i) {
            // The bits are copied, not converted: the integer already holds the float's IEEE
            // pattern.
            uint32_t u = le32(pcm + 4 * i);
            std::memcpy(&s[i], &u, 4);
        }
        return AudioClip::fromFloat(name, channels, rate, std::move(s));
    }
    return fail(name, "only 16-bit PCM and 32-bit float samples are supported");
}

bool WavFile::save(const AudioClip& clip, const std::string& path) {
    const uint32_t samples = static_cast<uint32_t>(clip.frames() * static_cast<size_t>(clip.channels()));
    std::vector<unsigned char> out;
    out.reserve(44 + samples * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The size counts everything after this field: 4 bytes for WAVE, 24 for the format chunk, 8
    // for the data header, then the samples.
    put32(out, 36 + samples * 2);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1);
    put16(out, static_cast<uint16_t>(clip.channels()));
    put32(out, static_cast<uint32_t>(clip.sampleRate()));
    put32(out, static_cast<uint32_t>(clip.sampleRate() * clip.channels() * 2));
    put16(out, static_cast<uint16_t>(clip.channels() * 2));
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, samples * 2);
    for (size_t f = 0; f < clip.frames(); ++f)
        for (int c = 0; c < clip.channels(); ++c) {
            float v = std::clamp(clip.sample(f, c), -1.0f, 1.0f);
            // Scaling by 32767 keeps both ends in range: 1.0 becomes 32767 and -1.0 becomes
            // -32767. Without the clamp above, louder samples would wrap round to the opposite
            // sign.
            put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0f))));
        }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file ||
        !file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()))) {
        Log::error("wav '" + path + "': cannot be written");
        return false;
    }
    return true;
}

}  // namespace eng
