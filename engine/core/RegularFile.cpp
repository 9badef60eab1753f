#include "engine/core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

std::string describeFileType(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

namespace {
std::string notRegular(mode_t mode) {
    const std::string kind = describeFileType(mode);
    return kind == "not a regular file" ? kind : "not a regular file (" + kind + ")";
}
}  // namespace

bool regularOrAbsent(const std::string& path, std::string& why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        why = std::strerror(errno);
        return false;
    }
    if (S_ISREG(st.st_mode)) return true;
    why = notRegular(st.st_mode);
    return false;
}

int openRegularFile(const std::string& path, int flags, std::string& why, mode_t mode) {
    // Non-blocking, so a FIFO never waits for its other end; it is then
    // refused by its type before anything is read or written.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
        const int err = errno;
        struct stat st {};
        // A FIFO without a reader refuses a non-blocking writer (ENXIO);
        // say what it is rather than the system's words for that.
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !(flags & O_NOFOLLOW))
            why = notRegular(st.st_mode);
        else
            why = std::strerror(err);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = notRegular(st.st_mode);
        ::close(fd);
        return -1;
    }
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

}  // namespace eng
