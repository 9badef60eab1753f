// The motorbike's physics step end to end: boost, engine, limits, air time,
// and a whole ride through the gears into a wall and back on the bike.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Humanoid.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/ParticleSystem.h"
#include "game/vehicles/WheelSkidmarks.h"
#include "tests/game/vehicles/BikeFixture.h"

namespace {

TEST(BikeStep, BoostDrainsAtTwentyAndRefillsAtTenPerSecond) {
    BikeFixture f;
    f.park.bike.automaticGear = false;
    f.begin();
    td::BikeControlMivo& c = f.ctl();
    c.NeutralGear = false;
    c.currentGear = 2;
    f.body().setUseGravity(false);
    f.hold(eng::Key::LeftShift);
    for (int i = 0; i < 30; ++i) {  // standing: the boost does nothing
        f.push(0);
        f.step();
    }
    EXPECT_FLOAT_EQ(c.powerShift, 100);
    EXPECT_FALSE(c.boosting());
    for (int i = 0; i < 6; ++i) {  // arm it at speed
        f.push(60);
        f.step();
    }
    float start = c.powerShift;
    double t0 = f.world.time().time;
    for (int i = 0; i < 120; ++i) {
        f.push(60);
        f.step();
    }
    float rate = (start - c.powerShift) / static_cast<float>(f.world.time().time - t0);
    EXPECT_NEAR(rate, 20, 1.5f);
    EXPECT_TRUE(c.boosting());
    EXPECT_FLOAT_EQ(c.curTorque, c.bikeSetting.shiftPower);
    EXPECT_GT(c.wheelie(), 0);  // the boost rears the bike up
    f.hold(eng::Key::LeftShift, false);
    start = c.powerShift;
    t0 = f.world.time().time;
    for (int i = 0; i < 120; ++i) {
        f.push(60);
        f.step();
    }
    rate = (c.powerShift - start) / static_cast<float>(f.world.time().time - t0);
    EXPECT_NEAR(rate, 10, 1);
    EXPECT_FLOAT_EQ(c.curTorque, c.bikeSetting.bikePower);
}

TEST(BikeStep, NeutralRevsTheEngineWithoutDrivingTheWheel) {
    BikeFixture f;
    f.park.bike.automaticGear = false;
    f.begin();
    td::BikeControlMivo& c = f.ctl();
    ASSERT_TRUE(c.NeutralGear);
    f.hold(eng::Key::Up);
    f.runSeconds(2);
    EXPECT_GT(c.motorRPM, 3000);  // idle x 2 x throttle x the reverse ratio, filtered
    EXPECT_LE(c.motorRPM, 5500);
    EXPECT_FLOAT_EQ(c.wheel(1).collider->motorTorque(), 0);
    EXPECT_LT(c.speed, 1);
}

TEST(BikeStep, AboveTheForwardLimitTheRearWheelBrakes) {
    BikeFixture f;
    f.park.bike.LimitForwardSpeed = 20;
    f.begin();
    td::BikeControlMivo& c = f.ctl();
    f.hold(eng::Key::Up);
    f.run(3);  // into first
    f.body().setUseGravity(false);
    for (int i = 0; i < 10; ++i) {
        f.push(40);
        f.step();
    }
    EXPECT_EQ(c.currentGear, 1);
    EXPECT_FLOAT_EQ(c.wheel(1).collider->motorTorque(), 0);
    EXPECT_FLOAT_EQ(c.wheel(1).collider->brakeTorque(), 2000);
}

TEST(BikeStep, InTheAirTheBikeIsPulledDownHarder) {
    BikeFixture f;
    f.begin();
    f.run(30);
    f.body().setPosition(f.body().position() + eng::Vec3{0, 20, 0});
    f.body().setVelocity({});
    f.run(3);
    EXPECT_FALSE(f.ctl().grounded);
    eng::Vec3 com = f.body().centerOfMass();
    EXPECT_NEAR(com.y, 0.2f, 1e-5f) << com.x << " " << com.z;
    float v0 = f.body().velocity().y;
    double t0 = f.world.time().time;
    f.run(30);
    float g = (f.body().velocity().y - v0) / static_cast<float>(f.world.time().time - t0);
    // Gravity plus 10000 N on the bike's mass (the linear drag takes a little).
    EXPECT_NEAR(g, -9.81f - 10000 / f.park.body.mass, 1.5f);
}

TEST(BikeStep, EngineNeverReportsMoreThanItsLimit) {
    BikeFixture f;
    f.park.bike.automaticGear = false;
    f.begin();
    f.ctl().NeutralGear = false;
    f.ctl().currentGear = 1;
    f.hold(eng::Key::Up);
    float highest = 0;
    for (int i = 0; i < 60 * 6; ++i) {
        f.step();
        highest = std::max(highest, f.ctl().motorRPM);
        ASSERT_LE(f.ctl().motorRPM, 5500);
    }
    EXPECT_GT(highest, 5000);  // it reached the limiter and bounced back
}

TEST(BikeStep, TyresMarkAndDustOnlyOnTheGround) {
    BikeFixture f;
    f.marks = true;
    f.begin();
    td::BikeControlMivo& c = f.ctl();
    auto* rear = c.wheel(1).collider->gameObject().getComponent<WheelSkidmarks>();
    ASSERT_NE(rear, nullptr);
    f.hold(eng::Key::Up);
    f.runSeconds(3);
    f.hold(eng::Key::Up, false);
    f.hold(eng::Key::Space);  // a skid on asphalt
    f.runSeconds(0.5);
    EXPECT_TRUE(rear->enabled());
    eng::GameObject* dust = c.tyreEffect(1);
    ASSERT_NE(dust, nullptr);
    EXPECT_EQ(dust->name(), "WheelParticle");
    EXPECT_EQ(dust->transform().parent(), &f.bike.root->transform());
    auto* ps = dust->getComponentInChildren<eng::ParticleSystem>(true);
    EXPECT_EQ(ps->startColor, f.park.surfaces.front().brakeColor);  // the street's colour
    EXPECT_TRUE(ps->isPlaying());
    f.body().setPosition(f.body().position() + eng::Vec3{0, 10, 0});
    f.run(3);
    EXPECT_FALSE(rear->enabled());
    EXPECT_FALSE(ps->isPlaying());
}

// A ride: full throttle through every gear on asphalt, into a wall, the rider
// tumbles as a ragdoll and is back on the bike RestTime later.
TEST(BikeStep, RidesThroughTheGearsCrashesIntoAWallAndGetsBackOn) {
    BikeFixture f;
    f.wallZ = 400;
    f.begin();
    td::BikeControlMivo& c = f.ctl();
    const td::BikeSetting& s = c.bikeSetting;
    f.hold(eng::Key::Up);
    int gear = c.currentGear;
    std::vector<int> gears;
    float fastest = 0;
    int frames = 0;
    while (!c.crash && frames < 60 * 60) {
        f.step();
        ++frames;
        if (c.currentGear != gear) gears.push_back(gear = c.currentGear);
        fastest = std::max(fastest, c.speed);
        const eng::Vec3 p = f.body().position();
        ASSERT_TRUE(std::isfinite(p.x + p.y + p.z));
    }
    ASSERT_TRUE(c.crash) << "never reached the wall";
    EXPECT_EQ(gears, (std::vector<int>{1, 2, 3, 4, 5}));
    // The box takes the top gear once the engine passes shiftUpRPM in fourth; the
    // rear tyre then turns at least shiftUpRPM / gears[4] (it slips, so the bike
    // may be slower), and nothing goes faster than the engine's limit in top gear.
    const float rimSpeed = 2 * eng::kPi * f.park.wheels.Radius / 60 * 2.7f;  // speed per wheel rpm
    EXPECT_GT(fastest, s.shiftUpRPM / s.gears[4] * rimSpeed * 0.5f);
    EXPECT_LT(fastest, 5500 / s.gears[5] * rimSpeed);
    EXPECT_GT(fastest, td::BikeAnimationMivo::kCrashSpeed);
    // Thrown off: the ragdoll tumbles on its own.
    eng::GameObject& rider = f.bike.rig->gameObject();
    EXPECT_EQ(rider.transform().parent(), nullptr);
    EXPECT_TRUE(f.bike.rig->gameObject().getComponent<eng::RigidBody>()->isKinematic() == false);
    f.hold(eng::Key::Up, false);
    const float rest = f.bike.rider->RestTime;
    f.runSeconds(rest * 0.5);
    EXPECT_TRUE(c.crash);
    for (eng::Transform* b : f.bike.rig->bones) {
        eng::Vec3 p = b->position();
        EXPECT_TRUE(std::isfinite(p.x + p.y + p.z));
        EXPECT_GT(p.y, -0.3f);  // on the ground, not through it
    }
    f.runSeconds(rest * 0.5 + 0.3);
    EXPECT_FALSE(c.crash);
    EXPECT_EQ(rider.transform().parent(), &s.MainBody->transform());
    EXPECT_GT(f.bike.root->transform().up().y, 0.95f);
    f.runSeconds(2);  // and rideable again
    EXPECT_FALSE(c.crash);
    EXPECT_GT(f.bike.root->transform().up().y, 0.9f);
}

}  // namespace
