#include "engine/core/Log.h"

#include <cstdio>

namespace eng {

namespace {
FILE* gFile = nullptr;
bool gQuiet = false;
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
        std::fprintf(gFile, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
        std::fflush(gFile);
    }
    for (LogCapture* c = gCapture; c; c = c->previous_) c->lines_.push_back({level, std::string(text)});
}

bool Log::openFile(const std::string& path) {
    closeFile();
    if (path.empty()) return true;
    gFile = std::fopen(path.c_str(), "a");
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
