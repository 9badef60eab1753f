/*
 * Replaces files whole and clears away the temporaries that dead processes left behind. A write
 * goes through createTemporary, writeAll, a flush, a close and a rename, and a failure before the
 * rename succeeds unlinks the temporary and leaves the target alone. The process id and the shared
 * counter g_serial keep names apart between processes and threads. The clean-up reads the process
 * id back out of those names, so the naming and the parsing must change together.
 */
#include "engine/platform/FileWrite.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"

namespace eng {

namespace {

namespace fs = std::filesystem;

std::atomic<unsigned> g_serial{0};

bool writeAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal arrived before anything was written, so the same range is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // Zero bytes for a non-empty request would loop forever, so it is turned into a disk-full
        // error that the caller can report.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    std::string dir = fs::path(path).parent_path().string();
    return dir.empty() ? "." : dir;
}

// Creates the temporary file: exclusively, so a link, a FIFO or a file
// another writer is filling at that name is never opened; the next number
// is tried instead.
int createTemporary(const std::string& path, std::string& tmp) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(g_serial.fetch_add(1));
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
        // Only a name already taken is worth another attempt; other errors, such as a missing
        // folder, go straight back with errno intact.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// "<digits>" or "<digits>-<digits>" after ".tmp-": the pid that wrote it.
bool temporaryPid(const std::string& name, long& pid) {
    // The last marker counts, and a name must precede it. For "save.tmp-412-7" the pid is 412 and
    // 7 must parse to the end; "save.tmp-412-" and "save.tmp-412x" are refused.
    const size_t at = name.rfind(".tmp-");
    if (at == std::string::npos || at == 0) return false;
    const char* p = name.data() + at + 5;
    const char* end = name.data() + name.size();
    auto r = std::from_chars(p, end, pid);
    if (r.ec != std::errc() || r.ptr == p || pid <= 0) return false;
    if (r.ptr == end) return true;
    if (*r.ptr != '-') return false;
    unsigned serial = 0;
    auto r2 = std::from_chars(r.ptr + 1, end, serial);
    return r2.ec == std::errc() && r2.ptr == end && r2.ptr != r.ptr + 1;
}

// Signal 0 delivers nothing and only tests for the process. EPERM means it exists but belongs to
// another user, so it counts as running.
bool running(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

bool stale(const std::string& name) {
    if (name.size() > 10 && name.ends_with(".ghost.tmp")) return true;
    long pid = 0;
    // This process's own temporaries are spared, since another thread may still be filling one.
    return temporaryPid(name, pid) && pid != ::getpid() && !running(pid);
}

}  // namespace

std::string temporaryNameFor(const std::string& path) {
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(g_serial.load());
}

bool syncFolder(const std::string& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool writeFileAtomically(const std::string& path, std::span<const uint8_t> bytes, const FileWriteOptions& options) {
    std::string tmp;
    int fd = createTemporary(path, tmp);
    if (fd < 0) {
        Log::error("cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    // The data must be on disk before the rename, or a crash could leave the new name pointing at
    // incomplete contents.
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved now because close and unlink may overwrite errno before it is logged.
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        Log::error("cannot write " + path + ": " + std::strerror(err));
        return false;
    }
    if (options.syncFolder) syncFolder(folderOf(path));
    return true;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, const FileWriteOptions& options) {
    return writeFileAtomically(path, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, options);
}

int removeStaleTemporaries(const std::string& folder) {
    int removed = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // Depth 0 is the folder's own entries, so a file at a/b/x is still examined but a folder
        // a/b/c is not entered.
        if (it.depth() >= 2) it.disable_recursion_pending();
        std::error_code e2;
        if (it->is_directory(e2) && !it->is_symlink(e2)) continue;
        if (!stale(it->path().filename().string())) continue;
        if (fs::remove(it->path(), e2)) ++removed;
    }
    if (removed > 0)
        Log::info("removed " + std::to_string(removed) + " temporary file" + (removed == 1 ? "" : "s") +
                  " an interrupted save left in " + folder);
    return removed;
}

}  // namespace eng
