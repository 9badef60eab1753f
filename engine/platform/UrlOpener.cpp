/*
 * Looks a program up in PATH, starts it with an address as its argument, and later reaps the
 * process it started. open() resolves the program on each call, spawns it and records the pid with
 * its address in children_; poll() walks that list without blocking and drops the processes that
 * have ended. poll() has to be called regularly, since an ended child stays a zombie until it is
 * waited for.
 */
#include "engine/platform/UrlOpener.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

extern char** environ;

namespace eng {

std::string findProgram(const std::string& name, const std::string& path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        // The last entry has no colon after it and ends with the string; start then lands past the
        // end, which stops the loop.
        if (end == std::string::npos) end = path.size();
        const std::string dir = path.substr(start, end - start);
        start = end + 1;
        if (dir.empty() || dir[0] != '/') continue;  // "" and relative entries would mean the current folder
        const std::string candidate = dir + "/" + name;
        struct stat st {};
        // A folder can carry the execute bit too, so the regular-file test keeps a folder of that
        // name from being chosen.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

namespace {

// The opener starts with the signals a fresh program expects: nothing
// blocked, SIGPIPE (which the game may ignore) back to its default.
struct SpawnAttributes {
    posix_spawnattr_t attr;
    SpawnAttributes() {
        posix_spawnattr_init(&attr);
        sigset_t none, deflt;
        sigemptyset(&none);
        sigemptyset(&deflt);
        sigaddset(&deflt, SIGPIPE);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &deflt);
        // The mask and the default set above take effect only with their flags set here.
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attr); }
};

}  // namespace

bool UrlOpener::open(const std::string& url) {
    const char* pathVar = std::getenv("PATH");
    const std::string program = findProgram(program_, pathVar ? pathVar : "");
    if (program.empty()) {
        Log::error("cannot open " + url + ": no program to open addresses (" + program_ +
                   ", from the package xdg-utils) is installed");
        return false;
    }
    std::string arg0 = program_, arg1 = url;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    SpawnAttributes sa;
    pid_t pid = 0;
    // The result is the error number itself; errno is not used.
    const int err = posix_spawn(&pid, program.c_str(), nullptr, &sa.attr, argv, environ);
    if (err != 0) {
        Log::error("cannot open " + url + ": " + program + " did not start: " + std::strerror(err));
        return false;
    }
    children_.push_back({pid, url});
    return true;
}

void UrlOpener::poll() {
    for (size_t i = 0; i < children_.size();) {
        int status = 0;
        const pid_t done = ::waitpid(children_[i].pid, &status, WNOHANG);
        if (done == 0 || (done < 0 && errno == EINTR)) {
            ++i;
            continue;
        }
        // A waitpid failure other than EINTR gives no exit status, so such an entry is dropped
        // without a line.
        if (done > 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            const std::string how = WIFEXITED(status) ? "ended with exit code " + std::to_string(WEXITSTATUS(status))
                                                      : "was stopped by a signal";
            Log::error("cannot open " + children_[i].url + ": " + program_ + " " + how);
        }
        children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace eng
