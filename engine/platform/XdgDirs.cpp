/*
 * Works out per-user folders from environment variables, with the account database and then "/" as
 * fallbacks for the home folder.
 */
#include "engine/platform/XdgDirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace eng {

namespace {

bool absolute(const char* v) { return v && v[0] == '/'; }

std::string accountHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit; 16384 bytes serve then.
    std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && absolute(found->pw_dir))
        return found->pw_dir;
    return {};
}

// Stops at one character so that "/" survives.
std::string withoutTrailingSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (absolute(home)) return withoutTrailingSlash(home);
    const std::string account = accountHome();
    return account.empty() ? std::string("/") : withoutTrailingSlash(account);
}

std::string xdgBaseDir(const char* variable, const char* underHome) {
    const char* v = std::getenv(variable);
    if (absolute(v)) return withoutTrailingSlash(v);
    const std::string home = homeFolder();
    // A home of "/" is dropped to avoid a double slash: "/" and ".local/share" give
    // "/.local/share".
    return (home == "/" ? std::string() : home) + "/" + underHome;
}

}  // namespace eng
