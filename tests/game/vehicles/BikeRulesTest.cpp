// The motorbike's update rules, gearbox, torque table and settings checks.
#include <gtest/gtest.h>

#include "game/vehicles/bike/BikeMath.h"
#include "tests/game/vehicles/BikeFixture.h"

namespace {

using namespace td::bikemath;

TEST(BikeRules, MoveTowardBlendAndAngleBlendAtTheirBoundaries) {
    struct Case {
        float got, want;
    };
    // Blend clamps its fraction to 0..1, so 1.5 gives the end value and -1 the start. AngleBlend
    // takes the short way and doesn't wrap its result: from 350 to 10 is +20 degrees, so half way
    // is 360, and from 10 to 350 ends at -10. In AngleDifference an exact half turn keeps its
    // direction, giving 180 for 540 and -180 for 90 to -90.
    const Case cases[] = {
        {MoveToward(0, 1, 0.1f), 0.1f},   {MoveToward(0.95f, 1, 0.1f), 1},  {MoveToward(1, -1, 0.5f), 0.5f},
        {MoveToward(2, 2, 0), 2},         {Blend(0, 10, 0.3f), 3},          {Blend(0, 10, 1.5f), 10},
        {Blend(4, 10, -1), 4},            {AngleBlend(170, -170, 0.5f), 180}, {AngleBlend(-170, 170, 0.5f), -180},
        {AngleBlend(350, 10, 0.5f), 360}, {AngleBlend(10, 350, 1), -10},    {AngleBlend(0, 180, 0.5f), 90},
        {AngleDifference(0, 540), 180},   {AngleDifference(90, -90), -180},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-4f);
    float vel = 0, a = 170;
    for (int i = 0; i < 200; ++i) a = SmoothAngle(a, -170, vel, 0.3f, 1.0f / 60);
    EXPECT_NEAR(AngleDifference(a, -170), 0, 0.1f);  // came the short way across 180
    // The angle ends near 190, the same heading as -170 but not wrapped. Going the long way round
    // would have brought it below 170.
    EXPECT_GT(a, 170);
}

TEST(BikeRules, TorqueEfficiencyBetweenAndBeyondTheTable) {
    BikeFixture f;
    f.begin();
    const td::BikeControlMivo& c = f.ctl();
    struct Case {
        float rpm, eff;
    };
    // The table has one entry for each 250 rpm and is read in steps, without interpolation: 249
    // still gives the first entry, 0.6, and 250 the second, 0.65. Past the end the last entry
    // holds; negative and NaN revs use the first.
    const Case cases[] = {{0, 0.6f}, {249, 0.6f}, {250, 0.65f}, {1999, 1.0f}, {2625, 0.8f},
                          {5250, 0.05f}, {9000, 0.05f}, {-300, 0.6f}, {NAN, 0.6f}};
    for (const Case& k : cases) EXPECT_FLOAT_EQ(c.efficiencyAt(k.rpm), k.eff) << k.rpm;
}

TEST(BikeRules, AutomaticBoxStartsInReverseAndShiftsAtItsShiftPoints) {
    BikeFixture f;
    f.begin();
    td::BikeControlMivo& c = f.ctl();
    // Gear 0 is reverse, and neutral is a separate flag, so both have to be checked.
    EXPECT_EQ(c.currentGear, 0);
    EXPECT_FALSE(c.NeutralGear);
    f.hold(eng::Key::Up);
    f.run(2);
    EXPECT_EQ(c.currentGear, 1);  // throttle at a standstill: into first
    int highest = 1;
    bool shiftedAtPoint = true;
    for (int i = 0; i < 60 * 25; ++i) {
        int before = c.currentGear;
        // Read before the step, because a shift changes the revs. The engine can still climb
        // within the step that shifts, so the check below accepts 90 percent of the shift point.
        float rpm = c.motorRPM;
        f.step();
        if (c.currentGear > before) shiftedAtPoint = shiftedAtPoint && rpm > c.bikeSetting.shiftUpRPM * 0.9f;
        highest = std::max(highest, c.currentGear);
    }
    EXPECT_EQ(highest, 5);
    EXPECT_TRUE(shiftedAtPoint);
    f.hold(eng::Key::Up, false);
    f.hold(eng::Key::Down);  // brake: the box comes down as the engine slows
    f.runSeconds(3);
    EXPECT_LE(c.currentGear, 2);
    float slowest = c.speed;
    // The loop ends as soon as reverse is engaged, so `slowest` covers the time up to the shift
    // and not the driving backwards after it. The 15 seconds only bound the wait.
    for (int i = 0; i < 60 * 15 && c.currentGear != 0; ++i) {
        f.step();
        slowest = std::min(slowest, c.speed);
    }
    EXPECT_LT(slowest, 1);  // stopped, then into reverse: holding back now drives backwards
    EXPECT_EQ(c.currentGear, 0);
    f.runSeconds(3);
    EXPECT_TRUE(c.Backward);
    // The velocity is turned into the bike's own axes, so negative z means backwards wherever the
    // bike has come to point.
    EXPECT_LT(f.bike.root->transform().inverseTransformDirection(f.body().velocity()).z, -1);
}

TEST(BikeRules, ManualBoxGoesReverseNeutralOneTwoAndIgnoresQuickChanges) {
    BikeFixture f;
    f.park.bike.automaticGear = false;
    f.begin();
    td::BikeControlMivo& c = f.ctl();
    EXPECT_TRUE(c.NeutralGear);
    // The neutral flag is tested first, because currentGear still holds a number while the box is
    // in neutral.
    auto gear = [&] { return c.NeutralGear ? std::string("N") : c.currentGear == 0 ? "R" : std::to_string(c.currentGear); };
    auto press = [&](eng::Key k) {
        f.hold(k);
        f.step();
        f.hold(k, false);
        // Waits out the one-second lock between changes, so each call to press() counts.
        f.runSeconds(1.1);
    };
    press(eng::Key::PageDown);
    EXPECT_EQ(gear(), "R");
    press(eng::Key::PageDown);
    EXPECT_EQ(gear(), "R");  // nothing below reverse
    press(eng::Key::PageUp);
    EXPECT_EQ(gear(), "N");
    press(eng::Key::PageUp);
    EXPECT_EQ(gear(), "1");
    // The first press comes more than a second after the last change and moves the box from 1 to
    // 2. The second follows two frames later and is dropped.
    f.hold(eng::Key::PageUp);
    f.step();
    f.hold(eng::Key::PageUp, false);
    f.step();
    f.hold(eng::Key::PageUp);  // within a second of the last change: ignored
    f.step();
    f.hold(eng::Key::PageUp, false);
    f.step();
    EXPECT_EQ(gear(), "2");
    // Three presses take the box from 2 to 5, and the other three must change nothing.
    for (int i = 0; i < 6; ++i) press(eng::Key::PageUp);
    EXPECT_EQ(gear(), "5");  // the top gear holds
    press(eng::Key::PageDown);
    EXPECT_EQ(gear(), "4");
}

TEST(BikeRules, BrokenSettingsFallBackToTheDefaults) {
    BikeFixture f;
    // The zero ratio makes the whole list unusable. These values go in before begin(), so the bike
    // meets them when it is set up.
    f.park.bike.gears = {-10, 0, 6};
    f.park.efficiencyTable.clear();
    f.park.wheels.Radius = -1;
    f.park.bike.maxSteerAngle = 0;
    f.begin();
    const td::BikeControlMivo& c = f.ctl();
    // The complete default list is expected; the valid ratios of the broken one aren't kept.
    EXPECT_EQ(c.bikeSetting.gears, td::BikeSetting{}.gears);
    EXPECT_EQ(c.efficiencyTable, td::BikeControlMivo::defaultEfficiencyTable());
    EXPECT_FLOAT_EQ(c.bikeWheels.setting.Radius, 0.3f);
    EXPECT_FLOAT_EQ(c.bikeSetting.maxSteerAngle, 30);
    EXPECT_TRUE(c.ready());
}

TEST(BikeRules, ContentFileRefusesBadGearsTablesAndMass) {
    std::string path = ::testing::TempDir() + "/bikepark-bad.json";
    FILE* fp = std::fopen(path.c_str(), "w");
    // The second ratio, -3, is negative where a forward gear belongs, the mass and the radius are
    // zero, and the surface has no width. The control mode is not a known one, so simple is
    // expected for it.
    std::fputs(R"({"bike": {"gears": [-10, -3, 4], "efficiencyTable": [], "body": {"mass": 0},
                  "wheels": {"Radius": 0}, "controlMode": "joystick"},
                  "surfaces": [{"tag": "x", "size": [0, 1, 1]}]})",
               fp);
    std::fclose(fp);
    td::BikeParkSettings p = td::BikeParkSettings::load(path);
    const td::BikeParkSettings d = td::BikeParkSettings::builtIn();
    EXPECT_EQ(p.bike.gears, d.bike.gears);
    EXPECT_EQ(p.efficiencyTable, d.efficiencyTable);
    EXPECT_FLOAT_EQ(p.body.mass, d.body.mass);
    EXPECT_FLOAT_EQ(p.wheels.Radius, d.wheels.Radius);
    EXPECT_EQ(p.controlMode, td::ControlMode::simple);
    EXPECT_EQ(p.surfaces.size(), d.surfaces.size());
}

TEST(BikeRules, BikeWithoutWheelsOrRiderIsSkipped) {
    eng::HeadlessWorld h;
    eng::GameObject& bare = h.world.createObject("Bare");
    bare.addComponent<eng::RigidBody>();
    // This bike has a body but no wheel objects; the next one has both wheels but no rider.
    auto& noWheels = bare.addComponent<td::BikeControlMivo>();
    eng::GameObject& lone = h.world.createObject("Lone");
    lone.addComponent<eng::RigidBody>();
    auto& noRider = lone.addComponent<td::BikeControlMivo>();
    noRider.bikeWheels.wheels.wheelFront = &lone.createChild("F");
    noRider.bikeWheels.wheels.wheelBack = &lone.createChild("B");
    eng::GameObject& r = h.world.createObject("Rider");
    auto& anim = r.addComponent<td::BikeAnimationMivo>();  // no bike, no rider
    // Incomplete components have to get through their updates without using the parts they lack,
    // and ready() stays false.
    h.run(10);
    EXPECT_FALSE(noWheels.ready());
    EXPECT_FALSE(noRider.ready());
    EXPECT_FALSE(anim.ready());
    // A division by a wheel value that was never set could turn the position into NaN, which would
    // then spread through the physics.
    EXPECT_TRUE(std::isfinite(bare.transform().position().y));
}

}  // namespace
