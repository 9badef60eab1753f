#include "engine/app/HeadlessWorld.h"

#include <filesystem>
#include <unistd.h>

#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/net/MemoryWebRequests.h"
#include "engine/render/ImageLoader.h"
#include "engine/ui/InjectedGalleryPicker.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/NullRenderer.h"
#include "engine/services/AnalyticsService.h"
#include "engine/services/ReviewService.h"
#include "engine/ui/UiSystem.h"

namespace eng {

namespace {
std::string scratchDir(std::string dir) {
    if (dir.empty()) {
        static int counter = 0;
        dir = (std::filesystem::temp_directory_path() /
               ("truckduel-headless-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
                  .string();
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}
}  // namespace

void addStandardSystems(World& world, bool headless, const std::string& dataDir) {
    // The window (when there is one) must sit right after Input: the caller adds it.
    if (!world.findSystem<Input>()) world.emplaceSystem<Input>();
    world.emplaceSystem<PhysicsWorld>();
    world.emplaceSystem<UiSystem>();  // before the renderer: it fills the renderer's UI list
    if (headless) world.emplaceSystem<NullRenderer>();
    world.emplaceSystem<AnalyticsService>(dataDir);
    // Pictures the player supplies, decoded off the frame thread; headless,
    // each lands on the next frame so seeded runs repeat exactly.
    world.emplaceSystem<ImageLoader>(headless);
    // The in-app review service's local back-end; nobody can answer its card headless.
    world.emplaceSystem<LocalReviewService>(ReviewServiceSettings{}, headless);
}

HeadlessWorld::HeadlessWorld(uint64_t seed, std::string dir, std::unique_ptr<WebRequests> webService)
    : dataDir(scratchDir(std::move(dir))), app(dataDir, "local.test") {
    world.setPrefs(&prefs);
    world.setApp(&app);
    world.random().seed(seed);
    addStandardSystems(world, true, dataDir);
    world.addSystem(std::make_unique<AudioSystem>(AudioSystem::openDevice(true)));
    if (webService) {
        world.addSystem(std::move(webService));
    } else {
        web = &world.addSystem(std::make_unique<MemoryWebRequests>());
        web->answerEverything(200);
    }
    gallery = &world.emplaceSystem<InjectedGalleryPicker>();
}

HeadlessWorld::~HeadlessWorld() {
    std::error_code ec;
    if (dataDir.find("truckduel-headless-") != std::string::npos) std::filesystem::remove_all(dataDir, ec);
}

void HeadlessWorld::run(int frames, float dt) {
    for (int i = 0; i < frames; ++i) world.step(dt);
}

void HeadlessWorld::runSeconds(double seconds, float dt) {
    double end = world.time().unscaledTime + seconds - 1e-9;
    while (world.time().unscaledTime < end) world.step(dt);
}

}  // namespace eng
