// Opening the game's own files (the store, the log, analytics, ghosts,
// images) so that whatever sits at the path cannot hang or fool the game:
// a FIFO, a folder, a device or a socket in place of a data file is refused
// before any read or write, without waiting for a peer.
#pragma once

#include <sys/types.h>

#include <string>

namespace eng {

// What kind of thing sits at a path that is not a regular file: "a FIFO",
// "a folder", "a device", "a socket", "not a regular file".
std::string describeFileType(mode_t mode);

// Opens `path` with `flags` (O_RDONLY, O_WRONLY | O_APPEND | O_CREAT, ...)
// only when it is, or is created as, a regular file. Symbolic links are
// followed unless `flags` holds O_NOFOLLOW. Returns the descriptor (blocking
// mode, close-on-exec) or -1 with `why` saying what was found or what failed,
// e.g. "not a regular file (a FIFO)" or "Permission denied".
int openRegularFile(const std::string& path, int flags, std::string& why, mode_t mode = 0644);

// True when nothing is at `path` or it is a regular file (through links);
// otherwise false with `why` as above. For files another library opens
// itself (the store's database and journals).
bool regularOrAbsent(const std::string& path, std::string& why);

}  // namespace eng
