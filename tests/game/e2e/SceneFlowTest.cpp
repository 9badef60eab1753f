// The scene flow of a run: the loader opens the menu after a second, the
// menu's drive-now button opens the race three seconds later, and the
// run-wide objects of the loader scene survive both loads.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/AdManager.h"
#include "game/ads/sornaadsScript.h"
#include "game/state/GameLoader.h"
#include "tests/game/e2e/RaceTestWorld.h"

// Steps through the scenes by build index, 0 the loader, 1 the menu and 2 the race, and checks
// when each opens and what outlives the load. Singletons and flags such as AdManager::instance and
// GameLoader::gamefrom are static and outlast a world, so the tests that make a HeadlessWorld
// themselves call resetStatics before and after; RaceWorld does this on its own.
TEST(SceneFlow, LoaderOpensTheMenuWhoseDriveNowButtonOpensTheRace) {
    eng::World::resetStatics();
    eng::HeadlessWorld h(3);
    registerGameScenes(h.world, e2e::shippedContent());
    h.world.loadScene(0);
    h.runSeconds(0.9);
    EXPECT_EQ(h.world.activeSceneIndex(), 0);
    // 0.9 s and then 1.2 s in total bracket the loader's one-second wait from both sides.
    h.runSeconds(0.3);
    ASSERT_EQ(h.world.activeSceneIndex(), 1);
    EXPECT_EQ(h.world.activeSceneName(), "MainMenuScene");
    ASSERT_NE(AdManager::instance, nullptr) << "the ad manager must outlive the loader scene";
    EXPECT_NE(sornaadsScript::instance, nullptr);
    EXPECT_NE(h.world.findObjectOfType<GameLoader>(), nullptr);

    h.runSeconds(8.1);  // the loading screen of the first visit
    ASSERT_TRUE(eng::UiSystem::findByName(h.world, "GarageButton")->getComponent<eng::Button>()->click());
    eng::GameObject* drive = eng::UiSystem::findByName(h.world, "DriveNowButton");
    ASSERT_NE(drive, nullptr);
    ASSERT_TRUE(drive->getComponent<eng::Button>()->click());
    EXPECT_FALSE(drive->getComponent<eng::Button>()->click()) << "the loading screen hides the button";
    // 2.9 s and then 3.1 s after the click bracket the three-second wait in the same way.
    h.runSeconds(2.9);
    EXPECT_EQ(h.world.activeSceneIndex(), 1);
    h.runSeconds(0.2);
    ASSERT_EQ(h.world.activeSceneIndex(), 2);
    h.run(1);
    ASSERT_NE(GameControllerScript::gcs, nullptr);
    EXPECT_EQ(GameLoader::fromgameplay, 1);
    // Compares identities: the manager found in the race has to be the registered instance, not a
    // second copy.
    EXPECT_EQ(h.world.findObjectOfType<AdManager>(true), AdManager::instance);
    eng::World::resetStatics();
}

TEST(SceneFlow, BackFromARaceTheGarageShowsTheCoinBalanceAndTheTruckLastDriven) {
    eng::World::resetStatics();
    eng::HeadlessWorld h(3);
    h.prefs.setInt("TotalCash", 450);
    h.prefs.setInt("SelectedCar", 5);
    registerGameScenes(h.world, e2e::shippedContent());
    // Set before the load, because the menu scene chooses what to show while it starts up; 1 leads
    // to the garage.
    GameLoader::gamefrom = 1;
    h.world.loadScene(1);
    h.run(2);
    const std::string* coins = eng::UiSystem::labelText(*eng::UiSystem::findByName(h.world, "CoinBalance"));
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(*coins, "450");
    EXPECT_EQ(*eng::UiSystem::labelText(*eng::UiSystem::findByName(h.world, "TruckName")),
              e2e::shippedContent().trucks.truck(5).name);
    EXPECT_NE(h.world.findWithTag("menucar"), nullptr);
    eng::World::resetStatics();
}

TEST(SceneFlow, TheRaceSceneReloadsCleanlyForARetry) {
    e2e::RaceWorld r(4);
    r.h.run(30);
    r.h.world.loadScene(2);  // what the retry and skip-level grants do
    r.h.run(2);
    ASSERT_NE(GameControllerScript::gcs, nullptr);
    EXPECT_TRUE(r.gcs().verusUI->activeSelf()) << "a fresh race starts with the reveal";
    EXPECT_EQ(r.gcs().playerCars.size(), 40u);
    EXPECT_TRUE(r.gcs().Levels[4]->activeSelf());
    int trucks = 0;
    // Destroyed objects can still be in the list, so they are skipped. Both names together must
    // give 2; leftovers from the first load would give more.
    for (const auto& o : r.h.world.objects())
        trucks += !o->isDestroyed() && (o->name() == "PlayerTruck" || o->name() == "OpponentTruck");
    EXPECT_EQ(trucks, 2) << "the old scene's trucks must be gone";
    // The autopilot sits on the race controller's object, so it is added after the reload, to the
    // new controller.
    r.autoplay();
    ASSERT_TRUE(r.runUntil([&] { return r.gcs().StartRace; }, 8));
    float x0 = r.player().position().x;
    r.runUntil([] { return false; }, 5);
    EXPECT_GT(r.player().position().x - x0, 15);
}
