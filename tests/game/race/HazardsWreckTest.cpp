// The wreck detectors on both trucks and the truck reset.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/race/GroundCheck.h"
#include "game/race/GroundCheckAI.h"
#include "game/race/ResetVehicle.h"
#include "tests/game/race/HazardFixture.h"

using eng::Vec3;

namespace {

constexpr Vec3 kUpsideDown{0, 0, 180};  // roof down: the truck's up looks at the ground
constexpr float kTruckHeight = 8.0f;

void expectNear(const Vec3& a, const Vec3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Both trucks float upside down far apart; `gap` is the distance from the
// truck's origin (on the roof side) down to the ground.
struct WreckScene : HazardScene {
    eng::RigidBody* player;
    eng::RigidBody* opponent;
    WreckScene(float playerGap, float opponentGap) {
        player = &makeTruck("PlayerTruck", "Player", {0, kTruckHeight, 0}, kUpsideDown);
        player->gameObject().addComponent<GroundCheck>();
        opponent = &makeTruck("OpponentTruck", "Opponent", {100, kTruckHeight, 0}, kUpsideDown);
        opponent->gameObject().addComponent<GroundCheckAI>();
        // Each truck gets its own slab at its own gap.
        auto& g1 = makeGround(kTruckHeight - playerGap, {20, 1, 20});
        (void)g1;
        auto& g2 = makeGround(kTruckHeight - opponentGap, {20, 1, 20});
        g2.transform().setPosition(g2.transform().position() + Vec3{100, 0, 0});
        makeController(*player, *opponent);
        gcs->StartRace = false;
        frames(1);  // everything wakes and enters the physics world
        gcs->StartRace = true;
    }
};

TEST_F(HazardTest, PlayerWreckCountsStillFramesAcrossANudge) {
    WreckScene s(3.0f, 50.0f);
    eng::LogCapture log;
    s.frames(99);
    EXPECT_EQ(s.gcs->timer, 1);
    EXPECT_EQ(log.count("Wrecked"), 99);

    // A moment of movement is not counted, and does not restore the count.
    s.player->setVelocity({1, 0, 0});
    s.frames(1);
    EXPECT_EQ(s.gcs->timer, 1);
    s.player->setVelocity({});
    s.frames(1);  // the 100th counted frame
    EXPECT_EQ(s.gcs->timer, 0);
    EXPECT_FALSE(s.gcs->playercarWrecked);
    EXPECT_FALSE(s.gcs->PlayerWreckedUI->activeSelf());

    s.frames(1);  // the 101st: wrecked
    EXPECT_EQ(log.count("Wrecked"), 101);
    EXPECT_TRUE(s.gcs->playercarWrecked);
    EXPECT_TRUE(s.gcs->PlayerWreckedUI->activeSelf());
    EXPECT_EQ(s.world.time().timeScale, 0.0f);

    // While the wreck screen is up the detector only refills its counter.
    s.frames(3);
    EXPECT_EQ(s.gcs->timer, 100);
    EXPECT_EQ(log.count("Wrecked"), 101);
}

TEST_F(HazardTest, DetectorsOnlyCountWhileTheRaceRuns) {
    WreckScene s(3.0f, 1.0f);
    s.frames(10);
    EXPECT_EQ(s.gcs->timer, 90);
    EXPECT_EQ(s.gcs->aitimer, 90);
    s.gcs->StartRace = false;
    s.frames(1);
    EXPECT_EQ(s.gcs->timer, 100);
    EXPECT_EQ(s.gcs->aitimer, 100);
}

// One still frame upside down: does it count?
TEST_F(HazardTest, WreckThresholdsTable) {
    struct Case {
        const char* what;
        bool opponent;
        float gap;    // units from the truck's origin to the ground it faces
        float speed;  // units per second
        bool counts;
    } cases[] = {
        {"player ground at 4.9", false, 4.9f, 0, true},
        {"player ground at 5.0", false, 5.0f, 0, false},
        {"player creeping at 0.09", false, 3.0f, 0.09f, false},
        {"player creeping at 0.08", false, 3.0f, 0.08f, true},
        {"opponent ground at 1.9", true, 1.9f, 0, true},
        {"opponent ground at 2.0", true, 2.0f, 0, false},
        {"opponent ground at 3 (a player would count)", true, 3.0f, 0, false},
        {"opponent creeping at 0.05", true, 1.0f, 0.05f, false},
        {"opponent creeping at 0.04", true, 1.0f, 0.04f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WreckScene s(c.opponent ? 50.0f : c.gap, c.opponent ? c.gap : 50.0f);
        eng::RigidBody* truck = c.opponent ? s.opponent : s.player;
        truck->setVelocity({c.speed, 0, 0});
        s.frames(1);
        int& counter = c.opponent ? s.gcs->aitimer : s.gcs->timer;
        EXPECT_EQ(counter, c.counts ? 99 : 100);
        // The other truck never counts (its ground is out of reach).
        EXPECT_EQ(c.opponent ? s.gcs->timer : s.gcs->aitimer, 100);
    }
}

TEST_F(HazardTest, TruckOnItsWheelsNeverCounts) {
    WreckScene s(50.0f, 50.0f);
    s.player->setRotation(eng::Quat::identity());  // upright above the ground
    s.makeGround(kTruckHeight - 1.0f);             // wheels just above a slab
    s.frames(5);
    EXPECT_EQ(s.gcs->timer, 100);
}

TEST_F(HazardTest, OpponentIsResetOnThe101stCountedFrame) {
    WreckScene s(50.0f, 1.0f);
    const Vec3 drift{0.01f, 0, 0};  // slower than 0.05: still counts as lying still
    s.opponent->setVelocity(drift);
    s.frames(100);
    EXPECT_EQ(s.gcs->aitimer, 0);
    EXPECT_FALSE(s.gcs->OpponentCarWrecked);
    Vec3 before = s.opponent->position();

    s.frames(1);
    EXPECT_TRUE(s.gcs->OpponentCarWrecked);
    expectNear(s.opponent->position(), before + Vec3{0, 1, 0}, 1e-2f);
    EXPECT_LT(eng::angleBetween(s.opponent->rotation(), eng::Quat::euler(0, 90, 0)), 0.1f);
    expectNear(s.opponent->velocity(), drift, 1e-4f);  // the reset keeps the velocity
    // The player's screen is not involved.
    EXPECT_FALSE(s.gcs->playercarWrecked);
    EXPECT_EQ(s.world.time().timeScale, 1.0f);

    // Next frame the flag clears and the count starts over; upright, it stays full.
    s.frames(1);
    EXPECT_FALSE(s.gcs->OpponentCarWrecked);
    EXPECT_EQ(s.gcs->aitimer, 100);
    s.frames(20);
    EXPECT_EQ(s.gcs->aitimer, 100);
}

TEST_F(HazardTest, ResetStandsTheTruckUpWithOrWithoutABody) {
    HazardScene s;
    auto& truck = s.makeTruck("Truck", "Player", {5, 2, -3}, {30, 200, 170});
    auto& bare = s.world.createObject("Bare", {1, 1, 1});
    bare.transform().setRotation(eng::Quat::euler(0, 0, 90));
    auto& bareReset = bare.addComponent<ResetVehicle>();
    s.frames(1);
    truck.setVelocity({4, 0, 0});
    truck.setAngularVelocity({0, 0, 2});

    truck.gameObject().getComponent<ResetVehicle>()->resetVehicle();
    bareReset.resetVehicle();
    // Both the body and its transform agree at once.
    expectNear(truck.position(), {5, 3, -3});
    expectNear(truck.transform().position(), {5, 3, -3});
    EXPECT_LT(eng::angleBetween(truck.rotation(), eng::Quat::euler(0, 90, 0)), 0.1f);
    expectNear(truck.velocity(), {4, 0, 0});
    expectNear(bare.transform().position(), {1, 2, 1});
    EXPECT_LT(eng::angleBetween(bare.transform().rotation(), eng::Quat::euler(0, 90, 0)), 0.1f);

    // The physics world takes the new pose: the truck carries on from there.
    s.frames(6);
    EXPECT_NEAR(truck.position().y, 3.0f, 1e-3f);
    EXPECT_GT(truck.position().x, 5.0f);
}

TEST_F(HazardTest, ResetSceneReloadsTheRunningSceneAndQuitStopsTheRun) {
    HazardScene s;
    int builds = 0;
    s.world.registerScene(0, "Loader", [](eng::World&) {});
    s.world.registerScene(2, "RaceScene", [&](eng::World& w) {
        ++builds;
        w.createObject("Buttons").addComponent<ResetVehicle>();
    });
    s.world.loadScene(2);
    s.frames(1);
    ASSERT_EQ(builds, 1);
    auto* buttons = s.world.find("Buttons")->getComponent<ResetVehicle>();
    buttons->ResetScene();
    s.frames(1);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(s.world.activeSceneIndex(), 2);

    s.world.find("Buttons")->getComponent<ResetVehicle>()->Quit();
    EXPECT_TRUE(s.world.quitRequested());
    EXPECT_TRUE(s.world.app().quitRequested());
}

}  // namespace
