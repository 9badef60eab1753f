// Runs the game: parses nothing itself, builds the World with the systems the
// options call for (window and GL renderer, or null back-ends headless),
// loads the first scene and drives the frame loop until told to stop.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/app/AppOptions.h"
#include "engine/app/PlatformSettings.h"
#include "engine/net/WebRequests.h"
#include "engine/scene/World.h"

namespace eng {

// What the in-memory web answers at one address (status 200) instead of the
// empty body every other address gets.
struct MemoryAnswer {
    std::string prefix;  // addresses starting with this
    std::string body;    // the answer
    std::string source;  // where the body comes from, for the log ("content/remote-config.json")
};

struct GameDescription {
    std::string title = "truckduel";        // window title
    std::string identifier = "local.app";   // application identifier (store page)
    std::string versionText;                // what --version prints
    std::string dataFolderName = "game";    // per-user data folder name
    int demoScene = 0;                      // scene of the headless demo (no display)
    double demoSeconds = 120;               // s of game time the demo runs at most
    PlatformSettings platform;              // store busy timeout, log rotation, picture caps
    WebRequestSettings web;                 // timeout, body cap and CA bundle of the web-request service
    std::vector<MemoryAnswer> memoryAnswers; // documents of runs without the network (--net memory, headless)
    // Registers the scenes (and anything else run-wide) into a fresh World.
    std::function<void(World&, const AppOptions&)> setUp;
    // Ends a headless demo early (for example when the race has a result).
    std::function<bool(World&)> demoFinished;
};

// Returns the process exit code.
int runApp(AppOptions options, const GameDescription& game);

}  // namespace eng
