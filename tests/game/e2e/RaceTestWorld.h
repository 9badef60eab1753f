// Headless worlds for the end-to-end tests: the whole race scene with real
// physics on null back-ends, and a bare proving ground (one track, one truck)
// for driving tests that need no race around them.
#pragma once
#include <cmath>
#include <memory>
#include <string>

#include "engine/app/HeadlessWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "game/content/GameContent.h"
#include "game/race/AutoPilot.h"
#include "game/race/GameControllerScript.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/SceneLayers.h"
#include "game/scenes/TrackBuilder.h"
#include "game/scenes/TruckBuilder.h"
#include "game/vehicles/MonsterTruckController.h"

namespace e2e {

inline const GameContent& shippedContent() {
    static const GameContent c = loadGameContent(std::string(TRUCKDUEL_SOURCE_DIR) + "/content");
    return c;
}

// The race scene (build index 2) in a headless world.
struct RaceWorld {
    explicit RaceWorld(int level = 0, int truck = 0, uint64_t seed = 1) : h(seed) {
        eng::World::resetStatics();
        h.prefs.setInt("SelectedLevel", level);
        h.prefs.setInt("SelectedCar", truck);
        registerGameScenes(h.world, shippedContent());
        h.world.loadScene(2);
        h.run(1);  // the set-up runs before the first frame
    }
    ~RaceWorld() { eng::World::resetStatics(); }

    GameControllerScript& gcs() const { return *GameControllerScript::gcs; }
    eng::RigidBody& player() const { return *gcs().Playerrigidbody; }
    eng::GameObject& opponent() const { return *gcs().Opponent; }
    void autoplay() { gcs().gameObject().addComponent<AutoPilot>(); }
    // Runs frames until `done` holds or `seconds` of game time passed; returns done().
    template <class F>
    bool runUntil(F&& done, double seconds) {
        double end = h.world.time().time + seconds;
        while (!done() && h.world.time().time < end) h.run(1);
        return done();
    }

    eng::HeadlessWorld h;
};

// A track and the player's truck alone, the controller on from the start.
struct ProvingGround {
    ProvingGround(const td::LevelSpec& level, int truck) : h(1) {
        eng::World::resetStatics();
        h.prefs.setInt("SelectedCar", truck);
        const auto& s = shippedContent().settings;
        auto& pw = h.world.get<eng::PhysicsWorld>();
        pw.setSubsteps(s.physics.substeps);
        pw.setSolverIterations(s.physics.solverIterations);
        pw.ignoreLayerCollision(td::kWheelLayer, td::kTruckLayer);
        td::TrackBuilder tracks(h.world, s.layout);
        tracks.build(level, 0, &tracks.buildFuelBurstTemplate(s.effects.fuelBurst)).setActive(true);
        builder = std::make_unique<td::TruckBuilder>(h.world, shippedContent().trucks, s);
        truck_ = builder->buildPlayer(tracks.playerStart(level));
        truck_.bodies[static_cast<size_t>(truck)]->setActive(true);
        truck_.controller->setEnabled(true);
        finishX = s.layout.finishX;
    }
    ~ProvingGround() { eng::World::resetStatics(); }

    eng::Transform& chassis() const { return truck_.rig.root->transform(); }
    float uprightness() const { return chassis().up().y; }

    eng::HeadlessWorld h;
    std::unique_ptr<td::TruckBuilder> builder;
    td::RaceTruck truck_;
    float finishX = 0;
};

}  // namespace e2e
