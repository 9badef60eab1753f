// The bike camera, its dashboard, the bike switch and the police lights.
#include <gtest/gtest.h>

#include "engine/anim/Humanoid.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Light.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/vehicles/bike/BikeSwitch.h"
#include "game/vehicles/bike/PoliceLights.h"
#include "game/vehicles/bike/RearLookAt.h"
#include "tests/game/vehicles/BikeFixture.h"

namespace {

// Dashboard widgets on their own objects, as the bike park builds them.
struct Dash {
    eng::Text* speed;
    eng::Text* gear;
    eng::Image* needle;
    eng::Image* bar;
    // Needs a fixture that has begun, because f.camera is null until the scene is built. The
    // objects belong to the world; Dash only keeps pointers to them.
    explicit Dash(BikeFixture& f) {
        auto& o = f.world.createObject("Dash");
        speed = &o.createChild("Speed").addComponent<eng::Text>();
        gear = &o.createChild("Gear").addComponent<eng::Text>();
        needle = &o.createChild("Needle").addComponent<eng::Image>();
        bar = &o.createChild("Bar").addComponent<eng::Image>();
        f.camera->BikeUI = {needle, bar, speed, gear};
    }
};

TEST(BikeCamera, StopsInFrontOfAWallBetweenItAndTheBike) {
    BikeFixture f;
    // The fixture builds a wall only when wallZ is zero or more; the value itself doesn't matter,
    // as the wall is moved once the scene exists.
    f.wallZ = 0;  // built behind the bike below
    f.begin();
    f.wall->transform().setPosition(f.bike.root->transform().position() + eng::Vec3{0, 1.5f, -3});
    f.run(30);
    eng::Vec3 pivot = f.bike.root->transform().position() + eng::Vec3{0, f.camera->height, 0};
    float d = eng::distance(f.camera->transform().position(), pivot);
    // The wall is 1 m thick and centred 3 m behind the bike, so its near face is 2.5 m back. The
    // camera has to stop around there, hence the limits of 2 and 3 m.
    EXPECT_LT(d, 3.0f);
    EXPECT_GT(d, 2.0f);
    f.camera->lineOfSightMask = 0;  // nothing blocks: full distance
    f.run(2);
    EXPECT_NEAR(eng::distance(f.camera->transform().position(), pivot), f.camera->distance, 0.05f);
}

TEST(BikeCamera, ViewsCycleWithCAndResetsWaitTwoSeconds) {
    BikeFixture f;
    f.begin();
    ASSERT_EQ(f.camera->cameraSwitchView.size(), 3u);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        // The key is released for a frame after each press, so that every pass counts as a new
        // press. View 0 is the chase view and the three entries of cameraSwitchView follow it, so
        // the fourth press wraps back to 0.
        f.hold(eng::Key::C);
        f.step();
        f.hold(eng::Key::C, false);
        f.step();
        seen.push_back(f.camera->Switch);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 0}));
    f.camera->Switch = 2;
    f.run(120);
    // Switch is one ahead of the list index, so view 2 sits at cameraSwitchView[1]. The 120 frames
    // give the camera two seconds to get there.
    EXPECT_NEAR(eng::distance(f.camera->transform().position(), f.camera->cameraSwitchView[1]->transform().position()),
                0, 1e-3f);
    f.camera->Switch = 0;
    f.run(30);
    f.camera->RestBike();
    f.step();
    EXPECT_GT(f.body().velocity().y, 1);  // pushed up
    f.run(30);
    float vy = f.body().velocity().y;
    // Only half a second has passed since the first reset. Gravity can only lower the upward speed
    // meanwhile, so a gain of 0.5 or more would mean a second push.
    f.camera->RestBike();  // within 2 s: nothing
    f.step();
    EXPECT_LT(f.body().velocity().y, vy + 0.5f);
    EXPECT_GT(f.camera->resetCoolDown(), 0);
}

TEST(BikeCamera, DashboardShowsSpeedGearAndRevs) {
    BikeFixture f;
    f.begin();
    Dash d(f);
    td::BikeControlMivo& c = f.ctl();
    struct Case {
        bool automatic, neutral;
        int gear;
        float speed, rpm;
        const char* text;
        eng::Color colour;
        float needle;
    };
    const eng::Color green{0, 1, 0, 1}, red{1, 0, 0, 1}, white{1, 1, 1, 1};
    // An automatic bike shows N near standstill whatever its gear, and R for gear 0 once it moves;
    // a manual one shows N only when NeutralGear is set. The needle stands at rpm / 20 - 175 and
    // stops at 90: 1000 rpm gives 50 - 175 = -125, while 6000 would give 125 and is held at 90.
    const Case cases[] = {
        {true, false, 0, 0, 0, "N", white, -175},      {true, false, 0, 12, 1000, "R", red, -125},
        {true, false, 3, 80, 5300, "3", green, 90},    {true, false, 2, 0.5f, 6000, "N", white, 90},
        {false, true, 0, 20, 100, "N", white, -170},   {false, false, 0, 0, 0, "R", red, -175},
        {false, false, 4, 0, 3000, "4", green, -25},
    };
    for (const Case& k : cases) {
        c.bikeSetting.automaticGear = k.automatic;
        c.NeutralGear = k.neutral;
        c.currentGear = k.gear;
        c.speed = k.speed;
        c.motorRPM = k.rpm;
        c.powerShift = 40;
        c.activeControl = false;
        // The camera is updated directly instead of stepping the world, so the bike can't
        // recompute the values just set.
        f.camera->update();
        EXPECT_EQ(d.gear->text(), k.text);
        EXPECT_EQ(d.gear->color, k.colour);
        EXPECT_FLOAT_EQ(f.camera->needleAngle(), k.needle);
        // The speed is cut to a whole number, not rounded up: 0.5 shows as 0.
        EXPECT_EQ(d.speed->text(), std::to_string(static_cast<int>(k.speed)));
        // The bar's scale is a hundredth of powerShift, so 40 gives 0.4.
        EXPECT_FLOAT_EQ(d.bar->transform().localScale().x, 0.4f);
    }
}

TEST(BikeCamera, OnScreenControlsRideTheBikeInTouchMode) {
    BikeFixture f;
    // Settings have to change before begin(), because the bike is built from them while the scene
    // loads.
    f.park.controlMode = td::ControlMode::touch;
    f.begin();
    f.camera->BikeAccelForward(1);
    f.camera->BikeSteer(NAN);  // refused: straight on
    f.runSeconds(3);
    EXPECT_GT(f.ctl().speed, 10);
    EXPECT_FLOAT_EQ(f.ctl().steer, 0);
    f.camera->BikeSteer(1);
    f.run(30);
    EXPECT_FLOAT_EQ(f.ctl().steer, 1);
    EXPECT_GT(f.ctl().wheel(0).collider->steerAngle(), 0);  // to the right, less at speed
    EXPECT_LE(f.ctl().wheel(0).collider->steerAngle(), 30);
    f.camera->BikeAccelForward(0);
    f.camera->BikeHandBrake(true);
    f.step();
    EXPECT_TRUE(f.ctl().brake);
}

TEST(BikeCamera, PoliceToggleOnlyOnABikeWithLights) {
    for (bool police : {false, true}) {
        BikeFixture f;
        // Like the other fixture options, this is read when the scene is built.
        f.police = police;
        f.begin();
        f.hold(eng::Key::E);
        f.step();
        f.hold(eng::Key::E, false);
        f.step();
        EXPECT_EQ(f.camera->policeToggle(), police ? 1 : 0);
        if (police) {
            EXPECT_TRUE(f.bike.police->activeLight);
        }
    }
}

TEST(PoliceLights, FlashRedRedBlueBlueEverySixTenthsAndMuteWhenOff) {
    BikeFixture f;
    f.police = true;
    f.begin();
    td::PoliceLights& pl = *f.bike.police;
    pl.activeLight = true;
    std::string pattern;
    // One letter per frame, with a dot when neither colour is lit. The expected text covers 24
    // frames, eight steps of three: two red flashes and two blue ones, each followed by a dark
    // step.
    for (int i = 0; i < 36; ++i) {  // 0.6 s at 60 frames a second
        f.step();
        bool red = pl.RedLights[0]->enabled(), blue = pl.BlueLights[0]->enabled();
        pattern += red ? 'R' : blue ? 'B' : '.';
    }
    // Each step lasts 0.05 s, three frames.
    EXPECT_EQ(pattern.substr(0, 36).find("RRR...RRR...BBB...BBB..."), 0u) << pattern;
    EXPECT_FALSE(pl.policeAudioSource->mute);
    pl.activeLight = false;
    f.step();
    EXPECT_TRUE(pl.policeAudioSource->mute);
    EXPECT_FALSE(pl.RedLights[0]->enabled());
    EXPECT_FALSE(pl.BlueLights[0]->enabled());
}

TEST(BikeSwitch, HandsControlAndTheCameraToTheChosenBike) {
    BikeFixture f;
    f.begin();
    // The builder borrows the fixture's assets, which exist only after begin(). The second bike
    // stands 5 m to the side so the two don't touch.
    td::BikeBuilder more(f.world, f.park, *f.assets);
    td::BuiltBike second = more.build("Second", {5, 0, 0}, 0, true);
    auto& sw = f.world.createObject("Switch").addComponent<td::BikeSwitch>();
    sw.Bikes = {f.bike.root, second.root};
    sw.MyCamera = &f.camera->gameObject();
    f.step();
    // Start from another view, so that the return to view 0 on a change of bike can be seen.
    f.camera->Switch = 2;
    sw.CurrentBikeActive(1);
    EXPECT_FALSE(f.ctl().activeControl);
    EXPECT_TRUE(second.control->activeControl);
    EXPECT_EQ(f.camera->target, second.root);
    EXPECT_EQ(f.camera->BikerMan, &second.rig->gameObject());
    EXPECT_EQ(f.camera->Switch, 0);
    sw.CurrentBikeActive(7);  // no such bike: nothing changes
    EXPECT_EQ(f.camera->target, second.root);
    // From the last of the two bikes, the next one wraps round to the first.
    sw.NextBike();
    EXPECT_EQ(f.camera->target, f.bike.root);
}

TEST(RearLookAt, TurnsTowardsItsTarget) {
    eng::HeadlessWorld h;
    eng::GameObject& root = h.world.createObject("Root");
    eng::GameObject& mirror = root.createChild("Mirror", {0, 1, 0});
    eng::GameObject& aim = root.createChild("Aim", {0, 1, -3});
    auto& look = mirror.addComponent<td::RearLookAt>();
    look.target = &aim;
    h.run(1);
    // The mirror is at z = 0 and the target at z = -3, so own position minus target is (0, 0, 3)
    // and forward must come out as +z, facing away from the target.
    eng::Vec3 f = mirror.transform().localRotation() * eng::Vec3::forward();
    EXPECT_NEAR(f.z, 1, 1e-4f);  // along own position minus the target's
}

}  // namespace
