#include "engine/app/AppRunner.h"
#include "engine/app/HeadlessWorld.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "engine/app/FrameStats.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/app/PlatformCommands.h"
#include "engine/net/CurlWebRequests.h"
#include "engine/net/MemoryWebRequests.h"
#include "engine/platform/FileWrite.h"
#include "engine/ui/DesktopGalleryPicker.h"
#include "engine/ui/InjectedGalleryPicker.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SdlWindow.h"
#include "engine/script/ScriptDriver.h"
#include "engine/services/AnalyticsService.h"
#include "engine/ui/UiSystem.h"

namespace eng {

namespace {

// Taken when the program's statics are set up, just before main.
const FrameStats::Clock::time_point gProcessStart = FrameStats::Clock::now();

std::string prepareDataDir(const AppOptions& o, const GameDescription& g) {
    std::string dir = o.dataDir.empty() ? Application::defaultDataPath(g.dataFolderName) : o.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) std::fprintf(stderr, "[error] cannot create data folder %s: %s\n", dir.c_str(), ec.message().c_str());
    return dir;
}

// SDL falls back to an invisible off-screen surface when there is no display;
// a player would see nothing, so that counts as no display unless asked for.
bool onRealDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string_view name = driver ? driver : "";
    if (name != "offscreen" && name != "dummy") return true;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked && name == asked;
}

// Windowed runs reach the network; headless runs (tests, the demo) answer
// every address in memory unless --net says otherwise, the game's own
// documents (the remote configuration) with what it shipped.
void addWebRequests(World& world, const AppOptions& o, const GameDescription& g) {
    const bool live = o.net.empty() ? !o.headless : o.net == "live";
    if (live) {
        world.addSystem(std::make_unique<CurlWebRequests>(g.web));
        return;
    }
    auto& web = world.addSystem(std::make_unique<MemoryWebRequests>(g.web));
    web.answerEverything(200);
    std::string served;
    for (const MemoryAnswer& a : g.memoryAnswers) {
        web.respond(a.prefix, 200, a.body);
        served += "; " + a.prefix + ": " + a.source;
    }
    Log::info("web requests are answered in memory (every address: 200" + served + "); --net live uses the network");
}

// Adds the systems in the order their hooks must run: input, then the window's
// event pump; physics; the UI before the renderer; audio; services.
bool addSystems(World& world, AppOptions& o, const GameDescription& g, const std::string& dataDir) {
    world.emplaceSystem<Input>();
    SdlWindow* window = nullptr;
    if (!o.headless) {
        auto w = std::make_unique<SdlWindow>();
        WindowSettings ws;
        ws.title = g.title;
        ws.width = o.width;
        ws.height = o.height;
        ws.fullscreen = o.fullscreen;
        // Hold a reference on SDL's video while asking which driver it picked.
        bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        bool display = video && onRealDisplay();
        if (display && w->open(ws)) {
            window = &world.addSystem(std::move(w));
        }
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (display && !window) {
            // A player who has a display asked for a window: a demo they cannot
            // see would only hide the failure.
            std::cerr << "truckduel: no " << o.width << "x" << o.height
                      << " window could be opened on this display (the log says why)\n";
            return false;
        }
        if (!window) {
            w.reset();
            Log::info("no display available; running a headless demo race instead");
            o.headless = true;
            o.demo = true;
        }
    }
    addStandardSystems(world, window == nullptr, dataDir);
    // After the UI system (its overlay goes over the widgets), before the renderer.
    if (o.stats || window) world.emplaceSystem<FrameStats>(gProcessStart);
    if (window) {
        auto& gl = world.addSystem(std::make_unique<GlRenderer>(*window, dataDir + "/shaders"));
        if (!gl.ok()) Log::error("the renderer could not start; the window stays empty");
    }
    world.addSystem(std::make_unique<AudioSystem>(AudioSystem::openDevice(o.headless)));
    addWebRequests(world, o, g);
    // The gallery: the in-game picker over the pictures folder in a window;
    // headless, only scripts answer picks.
    if (window)
        world.addSystem(std::make_unique<DesktopGalleryPicker>(world, std::string(), g.platform.photo));
    else
        world.emplaceSystem<InjectedGalleryPicker>();
    if (!o.script.empty()) {
        auto& driver = world.emplaceSystem<ScriptDriver>();
        if (!driver.load(o.script)) return false;
        registerPlatformCommands(driver, world);
    }
    return true;
}

// The script's screenshot action makes the folder it writes to; so does the
// option.
void prepareScreenshotFolder(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) Log::error("cannot create the folder " + parent.string() + " for the screenshot: " + ec.message());
}

bool timeUp(const World& world, const AppOptions& o, uint64_t frames) {
    if (o.frames && frames >= *o.frames) return true;
    if (o.seconds && world.time().unscaledTime + 1e-9 >= *o.seconds) return true;
    return false;
}

}  // namespace

int runApp(AppOptions o, const GameDescription& game) {
    if (o.help) {
        std::cout << AppOptions::usage();
        return 0;
    }
    if (o.version) {
        std::cout << (game.versionText.empty() ? game.title : game.versionText) << "\n";
        return 0;
    }
    if (!o.errors.empty()) {
        std::cerr << o.errorLine() << "\n";
        return 2;
    }
    if (!o.script.empty()) {
        // Checked before anything starts: a folder, a device or a huge file
        // given as the script is a mistake on the command line.
        std::string text, problem;
        if (!ScriptDriver::readScriptFile(o.script, text, problem)) {
            std::cerr << "truckduel: --script " << o.script << ": " << problem << "\n";
            return 2;
        }
    }
    std::string dataDir = prepareDataDir(o, game);
    Log::openFile(o.logFile.empty() ? dataDir + "/truckduel.log" : o.logFile, game.platform.logMaxBytes);
    removeStaleTemporaries(dataDir);  // what a crash left of a save

    Application app(dataDir, game.identifier);
    app.setLaunchUrls(!o.headless);
    Prefs prefs(dataDir + "/prefs.sqlite", PrefsSettings{.busyTimeout = game.platform.storeBusyTimeout});
    int exitCode = 0;
    uint64_t frames = 0;
    std::string statsReport;
    {
        World world;
        world.setPrefs(&prefs);
        world.setApp(&app);
        if (o.seed) world.random().seed(*o.seed);
        if (!addSystems(world, o, game, dataDir)) {
            Log::closeFile();
            return 1;
        }
        if (o.demo) {
            o.autoplay = true;
            o.scene = game.demoScene;
            if (!o.frames && !o.seconds) o.seconds = game.demoSeconds;
        }
        if (game.setUp) game.setUp(world, o);
        if (!world.hasScene(o.scene)) {
            Log::error("no scene with build index " + std::to_string(o.scene));
            std::cerr << "truckduel: --scene " << o.scene << ": no such scene\n";
            Log::closeFile();
            return 2;
        }
        if (!o.screenshot.empty()) prepareScreenshotFolder(o.screenshot);
        world.loadScene(o.scene);

        auto* window = world.findSystem<SdlWindow>();
        auto* renderer = world.findSystem<Renderer>();
        auto* driver = world.findSystem<ScriptDriver>();
        auto last = std::chrono::steady_clock::now();
        while (!world.quitRequested() && !app.quitRequested() && !timeUp(world, o, frames)) {
            if (o.demo && game.demoFinished && game.demoFinished(world)) break;
            bool lastFrame = o.frames && frames + 1 == *o.frames;
            if (!o.screenshot.empty() && lastFrame) {
                if (window) renderer->requestScreenshot(o.screenshot);
                else Log::error("no screenshot without a window (--headless)");
            }
            float dt = o.frameDt;
            if (window && !o.fixedFrames) {
                auto now = std::chrono::steady_clock::now();
                dt = std::chrono::duration<float>(now - last).count();
                last = now;
                if (frames == 0) dt = 1.0f / 60;
            }
            world.step(dt);
            app.poll();
            ++frames;
        }
        if (window && !o.screenshot.empty() && !o.frames) {
            renderer->requestScreenshot(o.screenshot);
            world.step(1.0f / 60);
        }
        if (driver) exitCode = driver->exitCode();
        if (auto* fs = world.findSystem<FrameStats>(); fs && o.stats) statsReport = fs->report();
        if (o.demo) Log::info("headless demo ran " + std::to_string(frames) + " frames");
        else if (o.headless) Log::info("ran " + std::to_string(frames) + " frames");
    }
    if (o.dumpPrefs) std::cout << prefs.dump() << std::flush;
    if (o.stats) std::cout << statsReport << std::flush;
    Log::closeFile();
    return exitCode;
}

}  // namespace eng
