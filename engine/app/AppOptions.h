// Command-line options of the game binary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

struct AppOptions {
    bool headless = false;          // no window, GPU or audio device: null back-ends
    int scene = 0;                  // build index to start in, default 0
    std::optional<uint64_t> frames; // run this many frames, then exit 0
    std::optional<double> seconds;  // run this many seconds of unscaled game time, then exit 0
    float frameDt = 1.0f / 60;      // s, fixed frame time of headless runs, kMinFrameDt..kMaxFrameDt, default 1/60
    bool fixedFrames = false;       // --frame-dt given: windowed runs step by frameDt too (reproducible pictures)
    std::string dataDir;            // persistent data folder, default the per-user data folder
    std::optional<uint64_t> seed;   // seeds the random generator (reproducible runs)
    std::string logFile;            // default <data folder>/truckduel.log
    bool dumpPrefs = false;         // print every stored key at exit
    std::string script;             // scripted-driver file
    std::string screenshot;         // PNG of the last frame (with --frames N: the N-th)
    bool autoplay = false;          // the player's truck drives itself
    bool lookCamera = false;        // races use the free-look development camera
    bool fullscreen = false;
    int width = 1280;               // window pixels, kMinWindowSide..kMaxWindowSide, default 1280
    int height = 720;               // window pixels, kMinWindowSide..kMaxWindowSide, default 720
    std::vector<std::string> deploy; // --deploy key=value overrides of the deployment settings, in order
    std::string services;            // --services overrides of the consent and review back-ends ("consent.region=required"), default none
    std::string ads;                 // --ads overrides of the test-ad settings ("a.fill=0.5,b.init=fail"), default none
    std::string contentDir;         // the game's content folder, default found next to the binary
    std::string net;                // web requests: "live" (the network) or "memory" (in-memory responder, every
                                    // address answers 200); default: live with a window, memory headless
    bool stats = false;             // print frame statistics at exit
    std::string quality;            // renderer quality level "low", "medium" or "high"; empty: the stored choice
    bool help = false;
    bool version = false;           // print the version and exit
    bool demo = false;              // set when no display was found: headless demo race
    // What was not understood, one entry per problem ("--frames abc: a whole
    // number of at least 1"); the run stops with exit code 2 when any is set.
    std::vector<std::string> errors;

    static constexpr float kMinFrameDt = 0.0001f;  // s
    static constexpr float kMaxFrameDt = 0.1f;     // s
    static constexpr int kMinWindowSide = 64;      // pixels
    static constexpr int kMaxWindowSide = 16384;   // pixels, the most a desktop GL window can be

    static AppOptions parse(int argc, const char* const* argv);
    // The one line a run with errors prints: "truckduel: <the first problem> ...".
    std::string errorLine() const;
    static std::string usage();
};

}  // namespace eng
