// Linked shader programs kept in the data folder, so that later starts skip
// compiling them: one file per program, holding the driver's binary of it
// under a key made of the driver (vendor, renderer, version, shading
// language) and the program's sources. A new driver or changed sources
// make a new key, and the file is rebuilt.
//
// A cached file is outside input: its size, layout, key and checksum are
// checked before the driver sees it, and a file that fails any check, or
// that the driver refuses to link, is rebuilt and replaced (one log line).
// Internal to the GL renderer; needs the GL context current.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class GlProgramCache {
public:
    static constexpr size_t kMaxFileBytes = 8u << 20;  // a larger file is refused unread

    // `folder` empty: no cache (every program is compiled).
    explicit GlProgramCache(std::string folder);

    bool enabled() const { return enabled_; }
    // A new linked program made from the file for `name`, or 0 when there is
    // no usable file. `sources` is everything the program is compiled from.
    uint32_t load(const std::string& name, const std::string& sources);
    // Keeps a linked program's binary for `name` (made with the retrievable
    // hint); a failure to write is logged and changes nothing else.
    void store(const std::string& name, const std::string& sources, uint32_t program);
    // The file that holds `name`.
    std::string pathOf(const std::string& name) const;

private:
    std::string key(const std::string& sources) const;

    std::string folder_;
    std::string driver_;  // vendor, renderer and versions of the GL in use
    bool enabled_ = false;
    std::vector<uint8_t> bytes_;
};

}  // namespace eng
