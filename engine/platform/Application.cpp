#include "engine/platform/Application.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/core/Log.h"

namespace eng {

Application::Application(std::string dataPath, std::string identifier)
    : dataPath_(std::move(dataPath)), identifier_(std::move(identifier)) {}

std::string Application::platform() const { return SDL_GetPlatform(); }

bool Application::openURL(const std::string& url) {
    opened_.push_back(url);
    bool allowed = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0 || url.rfind("market://", 0) == 0;
    if (!allowed) {
        Log::error("refusing to open address " + url);
        return false;
    }
    if (!launchUrls_) {
        Log::info("open address " + url);
        return true;
    }
    // SDL hands the address to the desktop's opener as one argument, no shell.
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::error("could not open address " + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

std::string Application::encodeQueryValue(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string Application::defaultDataPath(const std::string& appName) {
    if (char* p = SDL_GetPrefPath("truckduel", appName.c_str())) {
        std::string s(p);
        SDL_free(p);
        if (!s.empty() && s.back() == '/') s.pop_back();
        return s;
    }
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "/tmp") + "/.local/share/truckduel/" + appName;
}

}  // namespace eng
