/*
 * Registers four scenes with the world and keeps what their builders share between loads.
 * registerGameScenes puts a copy of the content in one SceneData, and the scene lambdas hold it by
 * shared pointer, so it lives as long as a registration does. Pictures and sounds are made on
 * first use and reused on later loads.
 */
#include "game/scenes/GameScenes.h"

#include <memory>
#include <vector>

#include "game/scenes/BikeParkAssets.h"
#include "game/scenes/BikeParkSceneBuilder.h"
#include "game/scenes/LoaderSceneBuilder.h"
#include "game/scenes/MenuSceneBuilder.h"
#include "game/scenes/RaceAssets.h"
#include "game/scenes/RaceSceneBuilder.h"
#include "game/scenes/SceneSound.h"
#include "game/scenes/TruckPictures.h"

namespace {

// What the scene builders share across loads: the content and the pictures
// painted from it on the first race or menu load (portraits, truck pictures).
struct SceneData {
    GameContent content;
    std::unique_ptr<td::RaceAssets> assets;
    td::TruckPictureSet truckPictures;
    bool picturesPrepared = false;
    std::unique_ptr<td::BikeParkAssets> bikeAssets;

    const td::RaceAssets& raceAssets() {
        // Null means not painted yet. Once made, the object stays at the same address, so the
        // returned reference remains good for later loads.
        if (!assets) assets = std::make_unique<td::RaceAssets>(td::RaceAssets::paint(content.opponents));
        return *assets;
    }
    td::TruckPictureSet& pictures(eng::World& w) {
        const td::GarageSettings& g = content.settings.garage;
        // The flag, not the state of the set, marks this step as done, so prepare runs once even
        // if some pictures are still to be drawn.
        if (!picturesPrepared)
            truckPictures = td::TruckPictures::prepare(w.app().persistentDataPath(), content.trucks,
                                                       content.settings.rig, g.pictureWidth, g.pictureHeight);
        picturesPrepared = true;
        return truckPictures;
    }
    const td::BikeParkAssets& bikeParkAssets() {
        if (!bikeAssets) bikeAssets = std::make_unique<td::BikeParkAssets>(td::BikeParkAssets::make(content.bikePark));
        return *bikeAssets;
    }
};

}  // namespace

void registerGameScenes(eng::World& world, const GameContent& content) {
    auto data = std::make_shared<SceneData>();
    data->content = content;
    world.registerScene(0, "LoaderScene", [data](eng::World& w) { td::LoaderSceneBuilder(w, data->content).build(); });
    world.registerScene(1, "MainMenuScene", [data](eng::World& w) {
        td::TruckPictureSet& pics = data->pictures(w);
        td::MenuSceneBuilder menu(w, data->content, pics.pictures);
        // Trucks not drawn yet are drawn one per frame behind the menu.
        if (!pics.final)
            menu.setPictureStudio([data, &w] {
                // This runs on later frames, when the local menu builder is gone; the captured
                // data keeps the picture set and the content alive.
                return td::TruckPictures::drawNext(w, data->truckPictures, data->content.trucks,
                                                   data->content.settings.rig);
            });
        menu.build();
    });
    // The race assets are painted when this scene is first loaded, so the menu does not wait for
    // them.
    world.registerScene(2, "GameScene", [data](eng::World& w) {
        td::RaceSceneBuilder(w, data->content, data->raceAssets()).build();
    });
    world.registerScene(3, "BikePark", [data](eng::World& w) {
        td::BikeParkSceneBuilder(w, data->content.bikePark, data->content.settings.physics, data->bikeParkAssets()).build();
        td::SceneSound::add(w, data->content.music, data->content.music.bikePark);
    });
}
