// The menu scene as the game builds it, in a headless world: the shipped
// content, the garage's pictures painted, a stand-in race scene at build
// index 2. Nothing runs until begin().
//
//   GarageFixture f;
//   f.prefs().setInt("SelectedCar", 3);   // the store as the menu finds it
//   f.begin();                             // loads the menu, runs its first frame
//   f.runSeconds(8);
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/app/HeadlessWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/content/GameContent.h"
#include "game/garage/UIManager.h"
#include "game/scenes/MenuSceneBuilder.h"
#include "game/scenes/TruckPictures.h"
#include "game/state/GameLoader.h"

inline const GameContent& garageContent() {
    static const GameContent c = loadGameContent(std::string(TRUCKDUEL_SOURCE_DIR) + "/content");
    return c;
}

struct GarageFixture {
    static constexpr int kMenuScene = 1;
    static constexpr int kRaceScene = 2;

    eng::HeadlessWorld h{1};
    eng::World& world = h.world;
    std::vector<eng::TexturePtr> pictures;

    GarageFixture() {
        eng::World::resetStatics();
        const GameContent& c = garageContent();
        pictures = td::TruckPictures::painted(c.trucks, 64, 40);
        world.registerScene(kMenuScene, "MainMenuScene",
                            [this](eng::World& w) { td::MenuSceneBuilder(w, garageContent(), pictures).build(); });
        world.registerScene(kRaceScene, "RaceScene", [](eng::World& w) { w.createObject("RaceStandIn"); });
    }
    ~GarageFixture() { eng::World::resetStatics(); }

    eng::Prefs& prefs() { return h.prefs; }
    UIManager& uim() const { return *UIManager::uim; }
    // Loads the menu scene and runs its first frame (the start-up runs there).
    void begin() {
        world.loadScene(kMenuScene);
        h.run(1);
    }
    // As on the way back from a race: the menu was shown before in this run.
    void beginFromRace() {
        GameLoader::gamefrom = 1;
        GameLoader::fromgameplay = 1;
        begin();
    }
    void runSeconds(double s) { h.runSeconds(s); }
    eng::GameObject& obj(const std::string& name) const {
        eng::GameObject* o = eng::UiSystem::find(world, name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    bool active(const std::string& name) const { return obj(name).activeInHierarchy(); }
    bool click(const std::string& name) {
        auto* b = obj(name).getComponent<eng::Button>();
        return b && b->click();
    }
    int showRoomTrucks() const {
        std::vector<eng::GameObject*> all;
        world.findAllWithTag("menucar", all);
        return static_cast<int>(all.size());
    }
    int litMarkers() const {
        int n = 0;
        for (eng::GameObject* m : uim().carSelectIcons) n += m->activeSelf();
        return n;
    }
};
