// A motorbike on a long straight of asphalt in one line: a headless World
// whose scene (build index 3) holds the ground (tag "street"), the bike as
// the bike park builds it from content/bikepark.json, a chase camera and,
// when asked, a wall across the road.
//
//   BikeFixture f;            // f.begin() loads the scene
//   f.begin();
//   f.hold(eng::Key::Up);     // throttle
//   f.runSeconds(5);
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/HeadlessWorld.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "game/content/BikeParkSettings.h"
#include "game/scenes/BikeBuilder.h"
#include "game/scenes/BikeParkAssets.h"
#include "game/scenes/BikeParkLayers.h"
#include "game/vehicles/Skidmarks_Mivo.h"
#include "game/vehicles/bike/BikeAnimationMivo.h"
#include "game/vehicles/bike/BikeCameraMivo.h"
#include "game/vehicles/bike/BikeControlMivo.h"

struct BikeFixture {
    static constexpr int kScene = 3;
    static constexpr float kDt = 1.0f / 60;

    td::BikeParkSettings park = td::BikeParkSettings::load(std::string(TRUCKDUEL_SOURCE_DIR) + "/content/bikepark.json");
    float wallZ = -1;      // m, a wall across the road there when >= 0
    bool police = false;   // build the police bike
    bool marks = false;    // a skid-mark renderer in the scene

    eng::HeadlessWorld h{1};
    eng::World& world = h.world;
    std::unique_ptr<td::BikeParkAssets> assets;
    td::BuiltBike bike;
    td::BikeCameraMivo* camera = nullptr;
    eng::GameObject* wall = nullptr;

    BikeFixture() {
        world.registerScene(kScene, "BikePark", [this](eng::World& w) { build(w); });
    }

    void build(eng::World& w) {
        if (!assets) assets = std::make_unique<td::BikeParkAssets>(td::BikeParkAssets::make(park));
        auto* pw = w.findSystem<eng::PhysicsWorld>();
        pw->ignoreLayerCollision(td::kRiderLayer, td::kRiderLayer);
        pw->ignoreLayerCollision(td::kRiderLayer, td::kBikeLayer);
        // 200 m slabs: ray tests against much longer boxes lose precision.
        for (int i = 0; i < 8; ++i) {
            eng::GameObject& g = w.createObject("Ground", {0, -0.25f, -50 + 100.0f + 200.0f * static_cast<float>(i)});
            g.setTag("street");
            g.setLayer(td::kParkGroundLayer);
            g.addComponent<eng::BoxCollider>().setSize({40, 0.5f, 200});
        }
        if (wallZ >= 0) {
            wall = &w.createObject("Wall", {0, 1.5f, wallZ});
            wall->setLayer(td::kParkWallLayer);
            wall->addComponent<eng::BoxCollider>().setSize({40, 3, 1});
        }
        if (marks) w.createObject("Skidmarks").addComponent<Skidmarks_Mivo>();
        td::BikeBuilder builder(w, park, *assets);
        bike = builder.build(police ? "PoliceBike" : "Bike", {0, 0, 0}, 0, police);
        bike.control->activeControl = true;
        eng::GameObject& cam = w.createObject("Main Camera", {0, 2, -5});
        cam.addComponent<eng::Camera>();
        camera = &cam.addComponent<td::BikeCameraMivo>();
        camera->target = bike.root;
        camera->lineOfSightMask = td::kCameraBlockMask;
    }

    void begin() {
        world.loadScene(kScene);
        step();
    }
    void step() { world.step(kDt); }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) step();
    }
    void runSeconds(double s) { run(static_cast<int>(s / kDt + 0.5)); }
    eng::Input& input() { return world.get<eng::Input>(); }
    void hold(eng::Key k, bool down = true) { input().setKey(k, down); }
    td::BikeControlMivo& ctl() { return *bike.control; }
    eng::RigidBody& body() { return *bike.control->body(); }
    // Drives the bike straight ahead at `speed` (the bike's units) for this step.
    void push(float speed) { body().setVelocity(bike.root->transform().forward() * (speed / 2.7f)); }
};
