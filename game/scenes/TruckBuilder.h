// Assembles the race's two physical trucks (the player's and the opponent's)
// with their controllers, wreck detectors and reset, one look per garage
// truck as switchable bodies, headlights and the engine sound; and the
// celebration truck that shows the winner's look. Each race truck has skid
// marks, smoke and tyre sounds on its wheels and its own engine sound.
#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/content/GameSettings.h"
#include "game/content/PresentationSettings.h"
#include "game/content/TruckCatalog.h"
#include "game/scenes/TruckBodyBuilder.h"
#include "game/scenes/TruckRigBuilder.h"

class MonsterTruckController;

namespace td {

struct RaceTruck {
    TruckRig rig;
    MonsterTruckController* controller = nullptr;
    std::vector<eng::GameObject*> bodies;      // one look per truck index, all inactive
    std::vector<eng::GameObject*> headlights;  // spot lights, inactive
};

class TruckBuilder {
public:
    TruckBuilder(eng::World& world, const TruckCatalog& trucks, const GameSettings& settings,
                 const PresentationSettings& presentation = {});

    RaceTruck buildPlayer(const eng::Vec3& position);
    RaceTruck buildOpponent(const eng::Vec3& position);
    // A display truck circling on its own pad under `parent` (a level root):
    // free of the lanes, on layers that never meet the race trucks, silent,
    // with a DonutControll choosing among the `looks` truck indices.
    RaceTruck buildDisplayTruck(eng::GameObject& parent, const eng::Vec3& position, const DisplayTruckSettings& d, int k);
    // "CelebrationCar" (inactive) with a WinnerDisplay over one look per truck.
    eng::GameObject& buildCelebrationCar();

    TruckBodyBuilder& bodies() { return bodies_; }

private:
    RaceTruck buildTruck(const std::string& name, const std::string& tag, const eng::Vec3& position, bool ai);
    void addLooks(RaceTruck& truck, const std::vector<int>* only = nullptr);
    void addWeights(RaceTruck& truck);
    void addHeadlights(RaceTruck& truck);
    void addSuspension(const TruckRig& rig);
    void connectController(MonsterTruckController& mtc, const TruckRig& rig) const;

    eng::World& world_;
    const TruckCatalog& trucks_;
    GameSettings settings_;
    PresentationSettings presentation_;
    TruckRigBuilder rigs_;
    TruckBodyBuilder bodies_;
};

}  // namespace td
