// The run-wide settings and the loader scene's hand-over to the menu.
#include <gtest/gtest.h>

#include "engine/app/HeadlessWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/state/GameLoader.h"
#include "game/state/LoaderScene.h"

namespace {
// Statics are reset on entry and on exit, so settings changed by one test can't leak into the
// next, whatever order they run in. The scene 0 callback keeps `this`, so the struct must stay in
// place while that scene can still load.
struct AppRun {
    eng::HeadlessWorld h;
    eng::GameObject* loaderObject = nullptr;
    AppRun() {
        eng::World::resetStatics();
        h.world.registerScene(0, "Loader", [this](eng::World& w) {
            loaderObject = &w.createObject("GameLoader");
            loaderObject->addComponent<GameLoader>();
            w.createObject("Loader").addComponent<LoaderScene>();
        });
        // The menu and race scenes create no GameLoader, so one found there must have survived
        // from scene 0.
        h.world.registerScene(1, "MainMenuScene", [](eng::World& w) { w.createObject("Menu"); });
        h.world.registerScene(2, "Race", [](eng::World& w) { w.createObject("Race"); });
    }
    ~AppRun() { eng::World::resetStatics(); }
};
}  // namespace

TEST(SceneFlow, LoaderHandsOverToTheMenuAfterOneSecondOfGameTime) {
    AppRun r;
    r.h.world.loadScene(0);
    r.h.runSeconds(0.95);
    EXPECT_EQ(r.h.world.activeSceneIndex(), 0);
    r.h.world.time().timeScale = 0;  // a paused clock holds the hand-over
    r.h.runSeconds(2);
    EXPECT_EQ(r.h.world.activeSceneIndex(), 0);
    r.h.world.time().timeScale = 1;
    // Only scaled time counts: 0.95 s and 0.1 s add up to 1.05 s, and the two paused seconds add
    // nothing.
    r.h.runSeconds(0.1);
    EXPECT_EQ(r.h.world.activeSceneIndex(), 1);
    EXPECT_EQ(r.h.world.activeSceneName(), "MainMenuScene");
    EXPECT_EQ(r.h.world.find("Loader"), nullptr);
}

TEST(SceneFlow, GameLoaderObjectAndSettingsOutliveSceneLoads) {
    AppRun r;
    r.h.world.loadScene(0);
    r.h.run(1);
    GameLoader::onlysornaads = "yes";
    GameLoader::popupclosetime = 5;
    GameLoader::fromgameplay = 1;
    // This passes the one-second hand-over, so the menu has replaced the loader before the race is
    // loaded by hand.
    r.h.runSeconds(1.1);
    r.h.world.loadScene(2);
    r.h.run(1);
    r.h.world.loadScene(1);
    r.h.run(1);
    // Comparing pointers shows that it is the same object and not a fresh one with the same name.
    EXPECT_EQ(r.h.world.find("GameLoader"), r.loaderObject);
    EXPECT_EQ(r.h.world.find("Race"), nullptr);
    EXPECT_EQ(GameLoader::onlysornaads, "yes");
    EXPECT_EQ(GameLoader::popupclosetime, 5);
    EXPECT_EQ(GameLoader::fromgameplay, 1);
}

TEST(SceneFlow, SettingsStartUnsetAndSwitchesAreOnOnlyForExactlyYes) {
    eng::World::resetStatics();
    EXPECT_EQ(GameLoader::gamefrom, 0);
    EXPECT_EQ(GameLoader::fromgameplay, 0);
    EXPECT_EQ(GameLoader::popupclosetime, 0);
    EXPECT_FALSE(GameLoader::onlysornaads.has_value());  // no string at all, not an empty one
    EXPECT_FALSE(GameLoader::loadingadenable.has_value());
    EXPECT_FALSE(GameLoader::popupclosedelay.has_value());
    EXPECT_FALSE(GameLoader::switchOn(std::nullopt));
    // The match is case-sensitive and nothing is trimmed, so a stray space turns the switch off.
    for (const char* off : {"", "Yes", "YES", "yes ", " yes", "no", "true"})
        EXPECT_FALSE(GameLoader::switchOn(std::string(off))) << '"' << off << '"';
    EXPECT_TRUE(GameLoader::switchOn(std::string("yes")));
}
