/*
 * Turns the command line into an AppOptions and words the complaints about it. parse() runs a
 * Parser over the arguments: option() tries the flags, then the options with a value, whose
 * helpers fetch the next argument, check it and store it. A rejected value leaves its field as it
 * was and adds an entry to errors, and the walk goes on, so one run can collect several problems.
 * errorLine() then shows the first of them, and usage() holds the help text.
 */
#include "engine/app/AppOptions.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace eng {

namespace {

// Accepts the text when all of it is one number, so "12x" fails on what is left over. The range is
// for the caller to check.
template <class T>
bool parseNumber(std::string_view s, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        // std::stod throws on text without a number and on values beyond double, and it reads
        // "inf" and "nan", which the finite test turns away.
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
        // std::from_chars takes no leading space or plus sign, and no minus for an unsigned T, so
        // "--seed -1" is refused instead of wrapping round to a huge seed.
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return !s.empty() && ec == std::errc() && p == s.data() + s.size();
    }
}

template <class T>
std::string rangeText(T min, T max) {
    if constexpr (std::is_floating_point_v<T>) {
        auto text = [](T v) {
            // std::to_string writes six decimals: 0.1 comes as "0.100000" and shrinks to "0.1".
            // The stripping stops at the point, so 1.0e9 keeps its own zeros and ends as
            // "1000000000".
            std::string s = std::to_string(v);
            while (s.size() > 1 && s.back() == '0') s.pop_back();
            if (!s.empty() && s.back() == '.') s.pop_back();
            return s;
        };
        // Seconds fits because the options read as floating point, --seconds and --frame-dt, are
        // both times; one in another unit would need its own wording.
        return "a number of seconds from " + text(min) + " to " + text(max);
    } else if (max == std::numeric_limits<T>::max()) {
        return "a whole number of at least " + std::to_string(min);
    } else {
        return "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    }
}

// Walks argv once; every problem becomes one entry of `errors`, worded
// "<option> [value]: <what it takes>".
class Parser {
public:
    Parser(int argc, const char* const* argv, AppOptions& o) : argc_(argc), argv_(argv), o_(o) {}

    void run() {
        // Starts past the program name. value() moves i_ too, so an option's value is not read
        // again as an option.
        for (i_ = 1; i_ < argc_; ++i_) option(argv_[i_]);
    }

private:
    // Takes the next argument whatever it looks like, so "--scene -1" gets as far as the range
    // check and is refused there with the allowed range. The view points into argv, without a
    // copy.
    std::optional<std::string_view> value(std::string_view name) {
        if (i_ + 1 >= argc_ || argv_[i_ + 1][0] == '\0') {
            o_.errors.push_back(std::string(name) + ": needs a value");
            // Steps over an empty value, which would otherwise be reported a second time as an
            // unknown option.
            if (i_ + 1 < argc_) ++i_;
            return std::nullopt;
        }
        return std::string_view(argv_[++i_]);
    }

    // T comes from the type of the limits, and the comparison is made in T. With "--width 50" the
    // limits 64 and 16384 give the entry "--width 50: a whole number from 64 to 16384".
    template <class T>
    std::optional<T> number(std::string_view name, T min, T max = std::numeric_limits<T>::max()) {
        auto v = value(name);
        if (!v) return std::nullopt;
        T n{};
        if (!parseNumber(*v, n) || n < min || n > max) {
            o_.errors.push_back(std::string(name) + " " + std::string(*v) + ": " + rangeText(min, max));
            return std::nullopt;
        }
        return n;
    }

    // Given twice, the later value wins; a missing one leaves out unchanged.
    void text(std::string_view name, std::string& out) {
        if (auto v = value(name)) out = *v;
    }

    // A value from a fixed list.
    void choice(std::string_view name, std::string& out, std::initializer_list<std::string_view> allowed,
                std::string_view wording) {
        auto v = value(name);
        if (!v) return;
        for (std::string_view a : allowed)
            if (*v == a) {
                out = *v;
                return;
            }
        o_.errors.push_back(std::string(name) + " " + std::string(*v) + ": " + std::string(wording));
    }

    // Lists given more than once join with commas.
    void list(std::string_view name, std::string& out) {
        if (auto v = value(name)) out = out.empty() ? std::string(*v) : out + "," + std::string(*v);
    }

    // Returning false lets option() go on to the options that take a value.
    bool flag(std::string_view a) {
        if (a == "--headless") o_.headless = true;
        else if (a == "--autoplay") o_.autoplay = true;
        else if (a == "--look-camera") o_.lookCamera = true;
        else if (a == "--dump-prefs") o_.dumpPrefs = true;
        else if (a == "--fullscreen") o_.fullscreen = true;
        else if (a == "--stats") o_.stats = true;
        else if (a == "--help" || a == "-h") o_.help = true;
        else if (a == "--version") o_.version = true;
        else return false;
        return true;
    }

    void option(std::string_view a) {
        if (flag(a)) return;
        // The literal's type sets what is parsed: 0 reads an int, uint64_t{1} 64 unsigned bits and
        // 0.0 a double.
        if (a == "--scene") { if (auto n = number(a, 0)) o_.scene = *n; }
        else if (a == "--frames") { if (auto n = number(a, uint64_t{1})) o_.frames = *n; }
        else if (a == "--seconds") { if (auto s = number(a, 0.0, 1.0e9)) o_.seconds = *s; }
        else if (a == "--frame-dt") {
            if (auto dt = number(a, AppOptions::kMinFrameDt, AppOptions::kMaxFrameDt)) {
                o_.frameDt = *dt;
                // Set with an accepted value alone, since it makes windowed runs step by frameDt
                // instead of the clock.
                o_.fixedFrames = true;
            }
        }
        else if (a == "--seed") { if (auto s = number(a, uint64_t{0})) o_.seed = *s; }
        else if (a == "--width") { if (auto w = number(a, AppOptions::kMinWindowSide, AppOptions::kMaxWindowSide)) o_.width = *w; }
        else if (a == "--height") { if (auto h = number(a, AppOptions::kMinWindowSide, AppOptions::kMaxWindowSide)) o_.height = *h; }
        else if (a == "--content-dir") text(a, o_.contentDir);
        else if (a == "--data-dir") text(a, o_.dataDir);
        else if (a == "--log-file") text(a, o_.logFile);
        else if (a == "--script") text(a, o_.script);
        else if (a == "--screenshot") text(a, o_.screenshot);
        else if (a == "--deploy") { if (auto v = value(a)) o_.deploy.emplace_back(*v); }
        else if (a == "--services") list(a, o_.services);
        else if (a == "--ads") list(a, o_.ads);
        else if (a == "--net") choice(a, o_.net, {"live", "memory"}, "live or memory");
        else if (a == "--quality") choice(a, o_.quality, {"low", "medium", "high"}, "low, medium or high");
        else o_.errors.push_back(std::string(a) + ": no such option");
    }

    int argc_;
    const char* const* argv_;
    AppOptions& o_;
    int i_ = 1;
};

}  // namespace

AppOptions AppOptions::parse(int argc, const char* const* argv) {
    AppOptions o;
    Parser(argc, argv, o).run();
    return o;
}

std::string AppOptions::errorLine() const {
    if (errors.empty()) return {};
    return "truckduel: " + errors.front() + " (truckduel --help lists the options)";
}

// The limits and defaults here are plain text, so a change to kMinFrameDt, kMaxWindowSide or a
// default in AppOptions has to be made here too; 0.016667 is 1/60 rounded.
std::string AppOptions::usage() {
    return "usage: truckduel [options]\n"
           "  --headless          no window, GPU or audio device (null back-ends)\n"
           "  --scene N           start in scene N (0 loader, 1 menu, 2 race, 3 bike park), default 0\n"
           "  --frames N          run N frames, then exit\n"
           "  --seconds S         run S seconds of game time, then exit\n"
           "  --frame-dt S        fixed frame time, 0.0001 to 0.1, default 0.016667 headless; given,\n"
           "                      windowed runs step by it too instead of the clock\n"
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
           "  --width W --height H  window size, 64 to 16384 each, default 1280x720\n"
           "  --version           print the version and exit\n"
           "  --help              print this text and exit\n"
           "  --deploy KEY=VALUE  override a deployment setting (content/deployment.json)\n"
           "  --ads SETTINGS      override test-ad settings, e.g. a.fill=0.5,a.latency=2,b.init=fail\n"
           "                      (content/ads/settings.json)\n"
           "  --net live|memory   web requests over the network, or answered in memory (every\n"
           "                      address 200, the remote configuration from content/); default\n"
           "                      live with a window, memory headless\n"
           "  --quality LEVEL     renderer quality low, medium or high (kept for later runs)\n"
           "  --stats             print frame times, shares, draw calls and peak memory at exit\n"
           "  --services SETTINGS override the consent and review back-ends, e.g.\n"
           "                      consent.region=required,review.requestErrorCode=3 (content/services.json)\n"
           "A value that is not understood ends the run with exit code 2 and one line saying why.\n";
}

}  // namespace eng
