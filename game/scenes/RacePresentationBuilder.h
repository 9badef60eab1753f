// The race scene's presentation: the skid-mark renderer, the spinning crown
// over the leader, the signs and spinners along every track, the display
// trucks in the scenery of the levels that have them, and the free-look
// development camera (off unless asked for).
#pragma once

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/content/GameContent.h"

class GameControllerScript;

namespace td {

class TrackBuilder;
class TruckBuilder;

class RacePresentationBuilder {
public:
    static constexpr const char* kDevCameraName = "LookCamera";

    RacePresentationBuilder(eng::World& world, const GameContent& content);

    // Before the trucks: the renderer their wheels look for.
    void buildSkidmarks();
    // The crown, given to the race controller as its CrownPlayer.
    void buildCrown(GameControllerScript& gcs);
    // Signs along level `index`'s track and its display trucks.
    void buildLevel(eng::GameObject& levelRoot, int index, const TrackBuilder& track, TruckBuilder& trucks,
                    eng::GameObject* camera);
    // The development camera at the race camera's place, inactive.
    void buildDevCamera(const eng::GameObject& raceCamera);

    // Switches the race scene's view to the development camera (--look-camera).
    static bool useDevCamera(eng::World& world);

private:
    void buildPad(eng::GameObject& levelRoot, const eng::Vec3& centre, float size);

    eng::World& world_;
    const GameContent& content_;
};

}  // namespace td
