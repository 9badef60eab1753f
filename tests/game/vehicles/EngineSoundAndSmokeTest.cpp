// The layered engine sound's rpm from the truck's speed (CarSoundSystem_Mivo)
// and the tyre smoke's start and stop.
#include <gtest/gtest.h>

#include "engine/app/HeadlessWorld.h"
#include "engine/audio/EngineSoundSynth.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"
#include "game/vehicles/CarSoundSystem_Mivo.h"
#include "game/vehicles/MonsterTruckController.h"
#include "game/vehicles/TireSmoke.h"

namespace {

// A floating truck body whose speed a test sets, with the synthesiser on a child.
struct EngineRig {
    eng::HeadlessWorld h;
    eng::RigidBody* body = nullptr;
    MonsterTruckController* ctl = nullptr;
    eng::EngineSoundSynth* synth = nullptr;
    CarSoundSystem_Mivo* sound = nullptr;
    explicit EngineRig(bool userControl = false) {
        eng::World::resetStatics();
        eng::GameObject& truck = h.world.createObject("Truck", {0, 10, 0});
        body = &truck.addComponent<eng::RigidBody>();
        body->setUseGravity(false);
        ctl = &truck.addComponent<MonsterTruckController>();
        ctl->AIControl = true;
        eng::GameObject& engine = truck.createChild("EngineSound");
        synth = &engine.addComponent<eng::EngineSoundSynth>();
        synth->masterVolume = 0.3f;
        engine.setActive(false);  // the sound system switches it on
        sound = &truck.addComponent<CarSoundSystem_Mivo>();
        sound->CControl = ctl;
        sound->RC = synth;
        sound->setUserControl(userControl);
    }
    ~EngineRig() { eng::World::resetStatics(); }
    float rpmAt(float speed) {
        body->setVelocity({speed, 0, 0});
        h.run(1);
        return synth->rpm;
    }
};

}  // namespace

TEST(CarSoundSystem_Mivo, SwitchesTheSynthesiserOnAtFullVolumeAndStartsAtIdle) {
    EngineRig r;
    r.h.run(1);
    EXPECT_TRUE(r.synth->gameObject().activeSelf());
    EXPECT_EQ(r.synth->masterVolume, 1);
    EXPECT_FLOAT_EQ(r.sound->rpm, 900);
}

TEST(CarSoundSystem_Mivo, RpmFollowsTheChassisSpeedWithinIdleAndMax) {
    EngineRig r;
    struct Case {
        float speed, rpm;
    } cases[] = {{0, 900}, {0.009f, 900}, {0.05f, 5000}, {-0.05f, 5000}, {0.07f, 7000}, {30, 7000}};
    for (const Case& c : cases) {
        EXPECT_NEAR(r.rpmAt(c.speed), c.rpm, 1.0f) << "at " << c.speed << " m/s";
        EXPECT_FLOAT_EQ(r.sound->rpm, r.synth->rpm);
    }
    EXPECT_NEAR(r.sound->value, 30 * 100 * 1000, 1);  // unclamped
}

TEST(CarSoundSystem_Mivo, WithoutUserControlTheThrottleDoesNotMatter) {
    EngineRig r(false);
    r.ctl->aiInput = 0;  // coasting
    EXPECT_NEAR(r.rpmAt(0.05f), 5000, 1);
    EXPECT_NEAR(r.rpmAt(0.05f), 5000, 1);
}

TEST(CarSoundSystem_Mivo, AReleasedThrottleLetsTheRpmSinkBelowIdleUntilItMovesAgain) {
    EngineRig r(true);
    r.ctl->aiInput = 1;
    r.h.run(3);  // a physics step hands the controller the throttle
    EXPECT_NEAR(r.rpmAt(0.05f), 5000, 1);
    r.ctl->aiInput = 0.02f;  // inside the +-0.03 band
    r.h.run(1);               // the step takes the throttle over
    const float first = r.synth->rpm;
    r.h.run(120);
    EXPECT_LT(r.synth->rpm, 900);  // the decay has no floor
    EXPECT_LT(r.synth->rpm, first);
    EXPECT_NEAR(r.sound->rpm, 5000, 1);  // rpm and value stay as they were
    r.ctl->aiInput = -0.03f;  // the band is open at its ends
    EXPECT_NEAR(r.rpmAt(0.05f), 5000, 1);
}

TEST(CarSoundSystem_Mivo, OneFrameOfDecayTakesTheFrameShareOfTheRemainingRpm) {
    EngineRig r(true);
    r.ctl->aiInput = 0;
    r.h.run(2);
    r.synth->rpm = 1000;
    r.h.run(1, 0.05f);
    EXPECT_NEAR(r.synth->rpm, 950, 0.5f);
}

TEST(TireSmoke, StaysOffUntilAskedAndStartsAndStops) {
    eng::HeadlessWorld h;
    eng::GameObject& o = h.world.createObject("Smoke");
    auto& ps = o.addComponent<eng::ParticleSystem>();  // plays on awake by default
    ps.emissionRate = 50;
    auto& smoke = o.addComponent<TireSmoke>();
    h.run(10);
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_EQ(ps.particleCount(), 0);
    smoke.playSmoke();
    smoke.playSmoke();  // already running: no restart
    h.run(10);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_GT(ps.particleCount(), 0);
    smoke.stopSmoke();
    EXPECT_FALSE(ps.isPlaying());
}
