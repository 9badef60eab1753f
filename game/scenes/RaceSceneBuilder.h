// Assembles the race scene (build index 2): camera and sun, every level's
// track with its start points, the finish line and its trigger zone, the
// player's and the opponent's trucks, the celebration truck, the sound
// manager, the HUD and the screens, all wired into the race controller, and
// the presentation (skid marks, crown, signs, display trucks, dev camera).
#pragma once
#include "engine/scene/World.h"
#include "game/content/GameContent.h"
#include "game/scenes/RaceAssets.h"
#include "game/scenes/TruckRigBuilder.h"

class GameControllerScript;

namespace eng {
class Camera;
class Light;
}  // namespace eng

namespace td {

class TrackBuilder;
class TruckBuilder;
class RacePresentationBuilder;

class RaceSceneBuilder {
public:
    RaceSceneBuilder(eng::World& world, const GameContent& content, const RaceAssets& assets);

    // Builds the whole scene; returns the race controller.
    GameControllerScript& build();

private:
    void setUpPhysics();
    void buildView();  // sun, camera, sound manager
    void buildLevels(GameControllerScript& gcs, TrackBuilder& tracks, TruckBuilder& trucks,
                     RacePresentationBuilder& presentation);
    void buildTrucks(GameControllerScript& gcs, TrackBuilder& tracks, TruckBuilder& trucks);
    void buildFinish(GameControllerScript& gcs);

    eng::World& world_;
    const GameContent& content_;
    const RaceAssets& assets_;
    eng::Camera* camera_ = nullptr;
    eng::Light* sun_ = nullptr;
    TruckRig playerRig_;  // the player's truck, for the ghost
};

}  // namespace td
