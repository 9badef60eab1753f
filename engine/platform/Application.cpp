/*
 * Implements the services that are not inline in the header, chiefly opening web addresses. An
 * address is recorded first, then checked for its scheme, and reaches the opener only after
 * launching has been switched on with setLaunchUrls. Callers build query strings from
 * encodeQueryValue, one value at a time.
 */
#include "engine/platform/Application.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/platform/XdgDirs.h"

namespace eng {

Application::Application(std::string dataPath, std::string identifier)
    : dataPath_(std::move(dataPath)), identifier_(std::move(identifier)) {}

std::string Application::platform() const { return SDL_GetPlatform(); }

bool Application::openURL(const std::string& url) {
    opened_.push_back(url);
    const bool allowed = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!allowed) {
        Log::error("refusing to open address " + url + " (only http and https addresses are opened)");
        return false;
    }
    // Launching is off by default, so an accepted address is then only logged and still counts as
    // success.
    if (!launchUrls_) {
        Log::info("open address " + url);
        return true;
    }
    return opener_.open(url);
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
            // High four bits first, then the low four: a space (0x20) becomes %20.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string Application::defaultDataPath(const std::string& appName) {
    return xdgBaseDir("XDG_DATA_HOME", ".local/share") + "/truckduel/" + appName;
}

}  // namespace eng
