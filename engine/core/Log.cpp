#include "engine/core/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "engine/core/RegularFile.h"

namespace eng {

namespace {
FILE* gFile = nullptr;
std::string gPath;
uint64_t gFileBytes = 0;
uint64_t gMaxFileBytes = Log::kDefaultMaxFileBytes;
bool gQuiet = false;
// Taken when the program's statics are set up, just before main: the log
// file's lines start with the seconds since then.
const std::chrono::steady_clock::time_point gStart = std::chrono::steady_clock::now();

// Appends to `path` when it is a regular file (or can be made one); a FIFO,
// a device or a folder in its place is refused instead of blocking the game.
FILE* openForAppending(const std::string& path, std::string& problem) {
    int fd = openRegularFile(path, O_WRONLY | O_APPEND | O_CREAT, problem);
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, "a");
    if (!f) {
        problem = "cannot be written";
        ::close(fd);
    }
    return f;
}

// Keeps one previous file: <path>.1.
void rotate() {
    std::fclose(gFile);
    gFile = nullptr;
    std::rename(gPath.c_str(), (gPath + ".1").c_str());
    std::string problem;
    gFile = openForAppending(gPath, problem);
    gFileBytes = 0;
}
LogCapture* gCapture = nullptr;
}  // namespace

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::write(LogLevel level, std::string_view text) {
    const char* prefix = level == LogLevel::Error ? "[error] " : "";
    if (!gQuiet) {
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    }
    if (gFile) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - gStart).count();
        int n = std::fprintf(gFile, "[%9.3f] %s%.*s\n", seconds, prefix, static_cast<int>(text.size()), text.data());
        std::fflush(gFile);
        gFileBytes += n > 0 ? uint64_t(n) : 0;
        if (gFileBytes >= gMaxFileBytes) rotate();
    }
    for (LogCapture* c = gCapture; c; c = c->previous_) c->lines_.push_back({level, std::string(text)});
}

bool Log::openFile(const std::string& path, uint64_t maxFileBytes) {
    closeFile();
    if (path.empty()) return true;
    std::string problem;
    gFile = openForAppending(path, problem);
    if (!gFile) {
        error("cannot open log file " + path + ": " + problem + "; the log goes to the terminal only");
        return false;
    }
    gPath = path;
    gMaxFileBytes = maxFileBytes < 1024 ? 1024 : maxFileBytes;
    std::fseek(gFile, 0, SEEK_END);
    long at = std::ftell(gFile);
    gFileBytes = at > 0 ? uint64_t(at) : 0;
    if (gFileBytes >= gMaxFileBytes) rotate();
    if (!gFile) {
        error("cannot open log file " + path);
        return false;
    }
    return true;
}

void Log::closeFile() {
    if (gFile) std::fclose(gFile);
    gFile = nullptr;
}

void Log::setQuiet(bool quiet) { gQuiet = quiet; }

LogCapture::LogCapture() : previous_(gCapture) { gCapture = this; }

LogCapture::~LogCapture() {
    // Usually the newest capture goes first; a long-lived one (the script
    // driver's) may end before a newer one, so unlink it wherever it sits.
    if (gCapture == this) {
        gCapture = previous_;
        return;
    }
    for (LogCapture* c = gCapture; c; c = c->previous_)
        if (c->previous_ == this) {
            c->previous_ = previous_;
            return;
        }
}

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

bool LogCapture::containsSubstring(std::string_view text) const {
    for (const auto& l : lines_)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::count(std::string_view text) const {
    int n = 0;
    for (const auto& l : lines_) n += l.text == text ? 1 : 0;
    return n;
}

}  // namespace eng
