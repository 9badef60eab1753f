#include "engine/app/AppOptions.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace eng {

namespace {
template <class T>
bool parseNumber(std::string_view s, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        try {
            size_t used = 0;
            double v = std::stod(std::string(s), &used);
            if (used != s.size() || !std::isfinite(v)) return false;
            out = static_cast<T>(v);
            return true;
        } catch (...) {
            return false;
        }
    } else {
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && p == s.data() + s.size();
    }
}
}  // namespace

AppOptions AppOptions::parse(int argc, const char* const* argv) {
    AppOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](std::string_view name) -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                o.errors.push_back(std::string(name) + " needs a value");
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        auto number = [&](std::string_view name, auto& out, auto min) {
            if (auto v = value(name)) {
                std::decay_t<decltype(out)> n{};
                if (!parseNumber(*v, n) || n < min)
                    o.errors.push_back(std::string(name) + ": not a valid number: " + std::string(*v));
                else
                    out = n;
            }
        };
        if (a == "--headless") o.headless = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--look-camera") o.lookCamera = true;
        else if (a == "--dump-prefs") o.dumpPrefs = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--content-dir") { if (auto v = value(a)) o.contentDir = *v; }
        else if (a == "--scene") number(a, o.scene, 0);
        else if (a == "--frames") { uint64_t n = 0; number(a, n, uint64_t{1}); if (n) o.frames = n; }
        else if (a == "--seconds") { double s = -1; number(a, s, 0.0); if (s >= 0) o.seconds = s; }
        else if (a == "--frame-dt") {
            float dt = o.frameDt;
            number(a, dt, 0.0001f);
            o.frameDt = dt > 0.1f ? 0.1f : dt;
        }
        else if (a == "--seed") { uint64_t s = 0; if (auto v = value(a)) { if (parseNumber(*v, s)) o.seed = s; else o.errors.push_back("--seed: not a valid number"); } }
        else if (a == "--width") number(a, o.width, 64);
        else if (a == "--height") number(a, o.height, 64);
        else if (a == "--data-dir") { if (auto v = value(a)) o.dataDir = *v; }
        else if (a == "--log-file") { if (auto v = value(a)) o.logFile = *v; }
        else if (a == "--script") { if (auto v = value(a)) o.script = *v; }
        else if (a == "--screenshot") { if (auto v = value(a)) o.screenshot = *v; }
        else if (a == "--deploy") { if (auto v = value(a)) o.deploy.emplace_back(*v); }
        else if (a == "--services") { if (auto v = value(a)) o.services = o.services.empty() ? std::string(*v) : o.services + "," + std::string(*v); }
        else if (a == "--ads") { if (auto v = value(a)) o.ads = o.ads.empty() ? std::string(*v) : o.ads + "," + std::string(*v); }
        else if (a == "--net") {
            if (auto v = value(a)) {
                if (*v == "live" || *v == "memory") o.net = *v;
                else o.errors.push_back("--net: live or memory, not " + std::string(*v));
            }
        }
        else if (a == "--stats") o.stats = true;
        else if (a == "--quality") {
            if (auto v = value(a)) {
                if (*v == "low" || *v == "medium" || *v == "high") o.quality = *v;
                else o.errors.push_back("--quality: not low, medium or high: " + std::string(*v));
            }
        }
        else o.errors.push_back("unknown option " + std::string(a));
    }
    return o;
}

std::string AppOptions::usage() {
    return "usage: truckduel [options]\n"
           "  --headless          no window, GPU or audio device (null back-ends)\n"
           "  --scene N           start in scene N (0 loader, 1 menu, 2 race, 3 bike park), default 0\n"
           "  --frames N          run N frames, then exit\n"
           "  --seconds S         run S seconds of game time, then exit\n"
           "  --frame-dt S        fixed frame time of headless runs, default 0.016667\n"
           "  --autoplay          the player's truck holds the accelerate pedal by itself\n"
           "  --look-camera       races are seen through the free-look development camera\n"
           "  --seed N            seed the random generator (reproducible runs)\n"
           "  --data-dir DIR      where progress, the log and the profile photo are kept\n"
           "  --content-dir DIR   the game's content (default: found next to the binary)\n"
           "  --log-file FILE     log file, default <data dir>/truckduel.log\n"
           "  --dump-prefs        print every stored key with its type and value at exit\n"
           "  --script FILE       run a driver script (see docs/script-format.md)\n"
           "  --screenshot FILE   write the last frame (the N-th with --frames N) as PNG\n"
           "  --fullscreen        start in full screen (F11 toggles)\n"
           "  --width W --height H  window size, default 1280x720\n"
           "  --version           print the version and exit\n"
           "  --help              print this text and exit\n"
           "  --deploy KEY=VALUE  override a deployment setting (content/deployment.json)\n"
           "  --ads SETTINGS      override test-ad settings, e.g. a.fill=0.5,a.latency=2,b.init=fail\n"
           "                      (content/ads/settings.json)\n"
           "  --net live|memory   web requests over the network, or answered in memory (every\n"
           "                      address 200); default live with a window, memory headless\n"
           "  --quality LEVEL     renderer quality low, medium or high (kept for later runs)\n"
           "  --stats             print frame times, shares, draw calls and peak memory at exit\n"
           "  --services SETTINGS override the consent and review back-ends, e.g.\n"
           "                      consent.region=required,review.requestErrorCode=3 (content/services.json)\n";
}

}  // namespace eng
