// Application services: quit, the persistent data folder, opening addresses,
// the application identifier and the platform name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/UrlOpener.h"

namespace eng {

class Application {
public:
    Application(std::string dataPath, std::string identifier);
    virtual ~Application() = default;

    const std::string& persistentDataPath() const { return dataPath_; }
    const std::string& identifier() const { return identifier_; }
    std::string platform() const;  // "Linux", "Android", ...

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Opens an address in the player's browser through the desktop's opener
    // (UrlOpener). Only http and https addresses are passed on; every address
    // asked for is also remembered.
    virtual bool openURL(const std::string& url);
    const std::vector<std::string>& openedURLs() const { return opened_; }
    // Headless runs and tests record addresses without launching anything.
    void setLaunchUrls(bool launch) { launchUrls_ = launch; }
    // Collects openers that have ended (logging a failed one); the frame loop calls it.
    void poll() { opener_.poll(); }
    size_t openersRunning() const { return opener_.running(); }

    // Percent-encodes everything but the unreserved characters (A-Z a-z 0-9
    // - . _ ~), for one value of an address's query.
    static std::string encodeQueryValue(std::string_view value);

    // The per-user data folder used when no --data-dir is given:
    // $XDG_DATA_HOME/truckduel/<appName>, with ~/.local/share when
    // XDG_DATA_HOME is unset, empty or relative.
    static std::string defaultDataPath(const std::string& appName);

private:
    std::string dataPath_;
    std::string identifier_;
    bool quitRequested_ = false;
    bool launchUrls_ = false;
    std::vector<std::string> opened_;
    UrlOpener opener_;
};

}  // namespace eng
