// truckduel: the game binary.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>

#include "engine/ads/TestAdService.h"
#include "engine/ads/TestConsentService.h"
#include "engine/services/ReviewService.h"
#include "game/content/ServiceSettings.h"
#include "engine/app/AppRunner.h"
#include "engine/app/SampleScene.h"
#include "game/GameVersion.h"
#include "game/content/GameContent.h"
#include "game/content/JsonFields.h"
#include "game/race/AutoPilot.h"
#include "game/race/GameControllerScript.h"
#include "game/scenes/GameScenes.h"
#include "game/state/GameLoader.h"
#include "engine/script/ScriptDriver.h"
#include "game/scenes/RacePresentationBuilder.h"
#include "game/script/GameCommands.h"
#include "game/state/GraphicsQuality.h"

namespace {

constexpr int kRaceScene = 2;

namespace fs = std::filesystem;

// The game's content: where --content-dir says, else next to the binary (the
// build tree links it there) or in ../share/truckduel when installed.
// Nothing found is one error line and exit code 2.
std::optional<std::string> findContentDir(const std::string& given) {
    std::error_code ec;
    if (!given.empty()) {
        if (fs::is_directory(given, ec)) return given;
        std::cerr << "truckduel: --content-dir " << given << ": no such folder\n";
        return std::nullopt;
    }
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const fs::path here = ec ? fs::current_path(ec) : exe.parent_path();
    const fs::path candidates[] = {here / "content", here / ".." / "share" / "truckduel"};
    for (const fs::path& dir : candidates)
        if (fs::is_directory(dir, ec)) return fs::weakly_canonical(dir, ec).string();
    std::cerr << "truckduel: no content folder found (looked in " << candidates[0].string() << " and "
              << candidates[1].lexically_normal().string() << "); name one with --content-dir\n";
    return std::nullopt;
}

// With --autoplay the player's truck gets a driver that holds the accelerate
// pedal in every race scene.
void addAutoPilot(eng::World& world, int buildIndex) {
    if (buildIndex != kRaceScene) return;
    auto* gcs = world.findObjectOfType<GameControllerScript>();
    if (!gcs) return;
    gcs->gameObject().addComponent<AutoPilot>();
}

// With --look-camera every race is seen through the free-look camera.
void useLookCamera(eng::World& world, int buildIndex) {
    if (buildIndex == kRaceScene) td::RacePresentationBuilder::useDevCamera(world);
}

// The headless demo ends a few seconds after a result screen shows.
bool resultShown() {
    auto* gcs = GameControllerScript::gcs;
    if (!gcs) return false;
    return (gcs->levelClearUI && gcs->levelClearUI->activeInHierarchy()) ||
           (gcs->levelFailedUI && gcs->levelFailedUI->activeInHierarchy());
}

// The --ads, --services and --deploy lists are checked before anything
// starts, like every other option: a part that is not understood stops the run.
void checkOverrides(eng::AppOptions& o) {
    if (std::string bad = eng::TestAdSettings::firstRefusedOverride(o.ads); !bad.empty())
        o.errors.push_back("--ads " + bad + ": not a test-ad setting with a valid value");
    if (std::string bad = td::ServiceSettings::firstRefusedOverride(o.services); !bad.empty())
        o.errors.push_back("--services " + bad + ": not a consent or review setting with a valid value");
    if (std::string bad = td::DeploymentSettings::firstRefusedOverride(o.deploy); !bad.empty())
        o.errors.push_back("--deploy " + bad);
}

}  // namespace

int main(int argc, char** argv) {
    eng::AppOptions options = eng::AppOptions::parse(argc, argv);
    checkOverrides(options);
    eng::GameDescription game;
    game.title = "truckduel";
    game.identifier = "com.truckduel.game";
    game.versionText = td::gameVersionText();
    // --help, --version and bad options answer before anything is loaded.
    if (options.help || options.version || !options.errors.empty()) return eng::runApp(options, game);

    const std::optional<std::string> found = findContentDir(options.contentDir);
    if (!found) return 2;
    const std::string contentDir = *found;
    GameContent content = loadGameContent(contentDir);
    content.deployment.applyOverrides(options.deploy);
    // Without the network the remote configuration is the document shipped in content/.
    if (nlohmann::json doc; td::readJsonFile(contentDir + "/remote-config.json", doc))
        game.memoryAnswers.push_back({content.deployment.remoteConfigUrl, doc.dump(1), "content/remote-config.json"});

    game.dataFolderName = "game";
    game.demoScene = kRaceScene;
    game.demoSeconds = 150;
    game.platform = content.settings.platform;
    game.web = content.settings.web;
    game.setUp = [&content, contentDir](eng::World& world, const eng::AppOptions& o) {
        // The ad networks' local test back-end; a headless run's ads close by themselves.
        eng::TestAdSettings ads = eng::TestAdSettings::load(contentDir + "/ads/settings.json");
        ads.applyOverrides(o.ads);
        const uint64_t fillSeed = o.seed ? *o.seed : std::random_device{}();  // the ads' own draws
        auto& adService = world.emplaceSystem<eng::TestAdService>(world, std::move(ads), o.headless, fillSeed);
        // The consent form and the review card of the local service back-ends.
        td::ServiceSettings services = td::ServiceSettings::load(contentDir + "/services.json");
        services.applyOverrides(o.services);
        services.consent.privacyPolicyUrl = content.deployment.privacyPolicyUrl;
        adService.setConsentService(std::make_unique<eng::TestConsentService>(world, adService, services.consent));
        if (auto* review = world.findSystem<eng::LocalReviewService>()) review->settings() = services.review;
        registerGameScenes(world, content);
        if (auto* driver = world.findSystem<eng::ScriptDriver>()) td::registerGameCommands(*driver);
        td::startQuality(world, content.settings.quality, o.quality, o.headless);
        world.registerScene(eng::kSampleSceneIndex, "SampleScene", eng::buildSampleScene);
        if (o.autoplay) world.addSceneLoadedListener(addAutoPilot);
        if (o.lookCamera) world.addSceneLoadedListener(useLookCamera);
    };
    game.demoFinished = [shownAt = -1.0](eng::World& world) mutable {
        if (!resultShown()) {
            shownAt = -1;
            return false;
        }
        if (shownAt < 0) shownAt = world.time().unscaledTime;
        return world.time().unscaledTime - shownAt > 2.0;
    };
    return eng::runApp(options, game);
}
