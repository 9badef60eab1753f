// A complete headless World in one line, for tests, benchmarks and tools:
// in-memory preference store, application services on a scratch data folder,
// and every system on its null back-end (input, physics, UI, null renderer,
// null audio, analytics, web requests answered in memory: every address
// answers 200 until a test sets other answers on `web`, and a gallery
// picker that tests answer on `gallery`).
//
//   eng::HeadlessWorld h;           // h.world is ready
//   h.world.loadScene(2);
//   h.run(120);                      // frames of 1/60 s
#pragma once

#include <memory>
#include <string>

#include "engine/net/WebRequests.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/World.h"

namespace eng {

class World;
class MemoryWebRequests;
class InjectedGalleryPicker;

// Adds the systems of a run in the order their hooks must run. `headless`
// picks the null renderer and audio device; the window (when not headless)
// is the caller's.
void addStandardSystems(World& world, bool headless, const std::string& dataDir);

struct HeadlessWorld {
    // `webService`: a web-request service to use instead of the in-memory
    // twin (a test's real network client); `web` is then null.
    explicit HeadlessWorld(uint64_t seed = 1, std::string dataDir = {}, std::unique_ptr<WebRequests> webService = nullptr);
    ~HeadlessWorld();
    HeadlessWorld(const HeadlessWorld&) = delete;
    HeadlessWorld& operator=(const HeadlessWorld&) = delete;

    // Runs n frames of dt seconds.
    void run(int frames, float dt = 1.0f / 60);
    // Runs frames of dt until `seconds` of game time passed.
    void runSeconds(double seconds, float dt = 1.0f / 60);

    std::string dataDir;
    Prefs prefs;
    Application app;
    World world;
    MemoryWebRequests* web = nullptr;  // owned by the world
    InjectedGalleryPicker* gallery = nullptr;  // owned by the world; tests answer picks on it
};

}  // namespace eng
