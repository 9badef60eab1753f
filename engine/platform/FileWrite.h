// Crash-safe file writes, the one way the game writes a file: the bytes go
// to a temporary file next to the target, "<target>.tmp-<pid>-<n>", created
// exclusively (never through a link, never into a FIFO or anything else
// already there), flushed to the disk, renamed over the target, and the
// folder is flushed so the rename itself is kept. A crash at any moment
// leaves either the old file or the complete new one, never a part; what a
// crash leaves of a temporary file is removed at the next start
// (removeStaleTemporaries).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace eng {

struct FileWriteOptions {
    // Flush the folder after the rename, default on. Off for a batch of
    // files in one folder, which then ends with one syncFolder() call.
    bool syncFolder = true;
};

// False (with one error line naming the file, and the old file untouched)
// when the folder cannot be written, the disk is full or the close fails.
bool writeFileAtomically(const std::string& path, std::span<const uint8_t> bytes, const FileWriteOptions& options = {});
bool writeFileAtomically(const std::string& path, std::string_view bytes, const FileWriteOptions& options = {});

// Flushes a folder's entries (renames, new files) to the disk.
bool syncFolder(const std::string& folder);

// The temporary name the next write in this process tries first (tests).
std::string temporaryNameFor(const std::string& path);

// Deletes the temporary files writers of the game left in `folder` and the
// folders below it (three levels): "<name>.tmp-<pid>" and
// "<name>.tmp-<pid>-<n>" of processes that no longer run, and the ghost
// files' "<name>.ghost.tmp" of older versions. Returns how many went; one
// info line when any did.
int removeStaleTemporaries(const std::string& folder);

}  // namespace eng
