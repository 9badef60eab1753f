// Crash-safe file writes: the bytes go to a temporary file next to the
// target, are flushed to the disk, and the temporary file is then renamed
// over the target. A crash at any moment leaves either the old file or the
// complete new one, never a part.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace eng {

// False (with one error line, and the old file untouched) when the folder
// cannot be written or the disk is full.
bool writeFileAtomically(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace eng
