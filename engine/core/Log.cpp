#include "engine/core/Log.h"

#include <cstdio>

namespace eng {

namespace {
FILE* gFile = nullptr;
std::string gPath;
uint64_t gFileBytes = 0;
uint64_t gMaxFileBytes = Log::kDefaultMaxFileBytes;
bool gQuiet = false;

// Keeps one previous file: <path>.1.
void rotate() {
    std::fclose(gFile);
    gFile = nullptr;
    std::rename(gPath.c_str(), (gPath + ".1").c_str());
    gFile = std::fopen(gPath.c_str(), "a");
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
        int n = std::fprintf(gFile, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
        std::fflush(gFile);
        gFileBytes += n > 0 ? uint64_t(n) : 0;
        if (gFileBytes >= gMaxFileBytes) rotate();
    }
    for (LogCapture* c = gCapture; c; c = c->previous_) c->lines_.push_back({level, std::string(text)});
}

bool Log::openFile(const std::string& path, uint64_t maxFileBytes) {
    closeFile();
    if (path.empty()) return true;
    gFile = std::fopen(path.c_str(), "a");
    if (!gFile) {
        error("cannot open log file " + path);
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
