// The ghost file: one per level and truck in <data folder>/ghosts/, named
// "level<L>-truck<T>.ghost". Little-endian throughout, whatever the machine:
//
//   header (44 bytes): magic "TDGH", version u32, level u32, truck u32,
//     trackLength f32 (m), finishTime f32 (s), sampleCount u32,
//     posesPerSample u32 (5), payloadBytes u32, reserved u32 (0), checksum u32
//   payload: per sample its time f32 (s), then 5 poses of position (3 f32)
//     and rotation (4 f32): the chassis in world space, then the wheels in
//     chassis space.
//
// The checksum is CRC-32 of the header's first 40 bytes and the payload. A
// file is written through eng::writeFileAtomically, so a crash leaves either
// the old ghost or the new one, never half.
#pragma once
#include <cstdint>
#include <string>

#include "game/ghosts/GhostTrack.h"

namespace td {

enum class GhostReadResult {
    Ok,
    Missing,      // no file (not an error: no ghost yet)
    Unreadable,   // not a regular file, or it cannot be opened or is too large
    Truncated,    // shorter than its header says
    BadMagic,     // not a ghost file
    BadVersion,   // written by another version of the game
    BadChecksum,  // damaged
    Invalid,      // well-formed but holds values no run can have
};

const char* toString(GhostReadResult r);

class GhostFile {
public:
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kMaxSamples = 30 * 60 * 20;  // 20 minutes at 30 per second
    static constexpr size_t kHeaderBytes = 44;

    // "<dataDir>/ghosts/level<L>-truck<T>.ghost"
    static std::string pathFor(const std::string& dataDir, int level, int truck);

    // The file's bytes for a track (exposed for tests and tools).
    static std::string encode(const GhostTrack& track);
    static GhostReadResult decode(const std::string& bytes, GhostTrack& out);

    // Writes crash-safely (see above), creating the folder. False with an
    // error line when anything fails; the old file is then left as it was.
    static bool write(const std::string& path, const GhostTrack& track);
    // Reads and checks a file; `out` is only changed on Ok.
    static GhostReadResult read(const std::string& path, GhostTrack& out);

    static uint32_t crc32(const void* data, size_t size, uint32_t crc = 0);
};

}  // namespace td
