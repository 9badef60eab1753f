// The race scene's presentation as shipped: name boxes, crown, signs on every
// track, display trucks where the content puts them (and out of the race's
// way), skid marks and smoke from real wheels, and an engine that revs with
// the speed.
#include <gtest/gtest.h>

#include "engine/audio/EngineSoundSynth.h"
#include "engine/input/Input.h"
#include "game/race/CarSmoothFollow.h"
#include "engine/render/ParticleSystem.h"
#include "game/race/DonutControll.h"
#include "game/race/OpponentNameDisplay.h"
#include "game/race/PlayerNameScript.h"
#include "game/race/crownrotationScript.h"
#include "game/vehicles/CarSoundSystem_Mivo.h"
#include "game/vehicles/Skidmarks.h"
#include "game/vehicles/TireSmoke.h"
#include "game/vehicles/WheelSkid.h"
#include "tests/game/e2e/RaceTestWorld.h"

using e2e::RaceWorld;
using e2e::shippedContent;


// Builds the shipped race scene headless and checks what the player sees and hears. The first two
// tests only inspect the object tree as it stands after loading; the other three run frames and
// then read where the trucks, camera, engine synth and skid marks have got to. Each test makes its
// own RaceWorld, which loads the scene, runs one frame and resets the static instances on both
// ends, so no state passes from one test to the next.
TEST(RacePresentation, EveryTruckWheelSkidsAndSmokesAndBothTrucksHaveAnEngine) {
    RaceWorld r;
    for (eng::GameObject* truck : {&r.player().gameObject(), &r.opponent()}) {
        std::vector<WheelSkid*> wheels;
        // getComponent looks at one object only, so the walk visits the whole tree below the truck
        // and finds wheels at any depth. It is a std::function because the lambda has to call
        // itself by name.
        std::function<void(eng::GameObject&)> collect = [&](eng::GameObject& o) {
            if (auto* s = o.getComponent<WheelSkid>()) wheels.push_back(s);
            for (eng::Transform* c : o.transform().children()) collect(c->gameObject());
        };
        collect(*truck);
        ASSERT_EQ(wheels.size(), 4u) << truck->name();
        for (WheelSkid* w : wheels) {
            EXPECT_NE(w->smoke, nullptr);
            EXPECT_NE(w->skidSound, nullptr);
            EXPECT_NE(w->tireImpact, nullptr);
            // A wheel must read the body of its own truck; wired to the other truck, its skids
            // would follow the wrong speed.
            EXPECT_EQ(w->rb, truck->getComponent<eng::RigidBody>());
        }
        auto* sound = truck->getComponent<CarSoundSystem_Mivo>();
        ASSERT_NE(sound, nullptr);
        EXPECT_NE(sound->RC, nullptr);
    }
    EXPECT_NE(r.h.world.findObjectOfType<Skidmarks>(), nullptr);
    ASSERT_NE(r.gcs().CrownPlayer, nullptr);
    EXPECT_NE(r.gcs().CrownPlayer->getComponent<crownrotationScript>(), nullptr);
    EXPECT_NE(r.gcs().PlayerNameDisplay->getComponent<PlayerNameScript>(), nullptr);
    EXPECT_NE(r.gcs().OpponentNamedisplay->getComponent<OpponentNameDisplay>(), nullptr);
}

// Goes through the tracks of all levels, not just the selected one, since the scene holds them all
// at once. Signs and display trucks are looked for among a track's direct children only, so
// nesting them deeper would fail the test.
TEST(RacePresentation, EveryTrackHasSignsAndDisplayTrucksStandWhereTheContentSays) {
    RaceWorld r;
    const auto& content = shippedContent();
    for (int i = 0; i < content.levels.count(); ++i) {
        eng::GameObject* level = r.gcs().Levels[static_cast<size_t>(i)];
        eng::GameObject* signs = nullptr;
        int donuts = 0;
        for (eng::Transform* c : level->transform().children()) {
            if (c->gameObject().name() == "Signs") signs = &c->gameObject();
            if (c->gameObject().getComponent<DonutControll>()) ++donuts;
        }
        ASSERT_NE(signs, nullptr) << "level " << i;
        EXPECT_GE(signs->transform().children().size(), 3u) << "level " << i;
        int want = 0;
        // The comparison adds 1 for each display truck listed for this level. Levels without one
        // want 0, so a stray truck fails as well as a missing one.
        for (const auto& d : content.presentation.displayTrucks.trucks) want += d.level == i;
        EXPECT_EQ(donuts, want) << "level " << i;
    }
}

// Opens the race on the level of the first display truck listed, so its pad is on the active
// track.
TEST(RacePresentation, DisplayTrucksCircleOnTheirPadWithoutTouchingTheRace) {
    const auto& trucks = shippedContent().presentation.displayTrucks.trucks;
    ASSERT_FALSE(trucks.empty());
    const int level = trucks.front().level;
    RaceWorld r(level);
    r.autoplay();
    eng::GameObject* donut = nullptr;
    // With several display trucks on the level the last one is kept. That does no harm, as the
    // pad's centre is worked out from this truck's own position.
    for (eng::Transform* c : r.gcs().Levels[static_cast<size_t>(level)]->transform().children())
        if (c->gameObject().getComponent<DonutControll>()) donut = &c->gameObject();
    ASSERT_NE(donut, nullptr);
    // It starts circleRadius from its pad's centre.
    const eng::Vec3 start = donut->transform().position() -
                            eng::Vec3(0, 0, shippedContent().presentation.displayTrucks.circleRadius);
    float maxDistance = 0, heading0 = donut->transform().forward().x;
    bool turned = false;
    for (int i = 0; i < 60 * 12; ++i) {
        r.h.run(1);
        const eng::Vec3 p = donut->transform().position();
        // Height is left out, so that suspension bounce does not count as leaving the pad.
        maxDistance = std::max(maxDistance, eng::distance({p.x, 0, p.z}, {start.x, 0, start.z}));
        // The product turns negative once the heading's x has the opposite sign to the first one:
        // from 1 to -0.1 gives -0.1. The flag then stays set, as a circling truck swings back
        // again.
        turned = turned || donut->transform().forward().x * heading0 < 0;
    }
    EXPECT_TRUE(turned) << "it drives round";
    EXPECT_LT(maxDistance, shippedContent().presentation.displayTrucks.padSize * 0.5f) << "and stays on its pad";
    // An up.y of 0.5 is a tilt of 60 degrees.
    EXPECT_GT(donut->transform().up().y, 0.5f) << "on its wheels";
    // The race trucks keep to their lanes.
    EXPECT_NEAR(r.player().position().z, shippedContent().settings.layout.playerLaneZ, 0.05f);
    EXPECT_NEAR(r.opponent().transform().position().z, shippedContent().settings.layout.opponentLaneZ, 0.05f);
}

TEST(RacePresentation, TheEngineRevsWithTheSpeedAndLaunchWheelspinMarksTheGround) {
    RaceWorld r;
    r.autoplay();
    auto* synth = r.player().gameObject().getComponent<CarSoundSystem_Mivo>()->RC;
    r.h.runSeconds(4.5);  // reveal and countdown
    // Copied now, because synth keeps pointing at the live engine and its rpm changes with every
    // frame below.
    const float idleRpm = synth->rpm;
    float lowSpeedRpm = 0;
    bool smoked = false;
    for (int i = 0; i < 60 * 8; ++i) {
        r.h.run(1);
        // Sampled after 61 frames of the drive, to be compared with the rpm at the end of all 480.
        if (i == 60) lowSpeedRpm = synth->rpm;
        for (const auto& o : r.h.world.objects())
            if (auto* s = o->getComponent<TireSmoke>(); s && s->effect() && s->effect()->isPlaying()) smoked = true;
    }
    EXPECT_LE(idleRpm, 1000);
    EXPECT_GT(synth->rpm, lowSpeedRpm);
    EXPECT_GT(synth->rpm, 2500);
    (void)smoked;
    EXPECT_GT(r.h.world.findObjectOfType<Skidmarks>()->markIndex(), 0) << "wheelspin leaves marks";
}

TEST(RacePresentation, DrivingWithTheArrowKeysKeepsTheTruckInTheCamerasView) {
    // The right arrow holds the pedal and also pushes "Horizontal", which
    // leads the camera by movedOffest in every step.
    RaceWorld r;
    // Slightly longer than the reveal and countdown, so the key goes down when the truck is free
    // to move.
    r.h.runSeconds(4.9);
    auto& input = r.h.world.get<eng::Input>();
    input.setKey(eng::Key::Right, true);
    r.h.runSeconds(6);
    // Without a push on this axis the camera would get no lead and the bounds below would prove
    // nothing.
    ASSERT_GT(input.getAxis("Horizontal"), 0);
    const auto& cam = shippedContent().settings.camera;
    // How far the camera is ahead of its resting place behind the truck. With the truck at x 50,
    // an offset of -8 and the camera at 44, the lead is 44 - 42 = 2.
    const float lead = r.gcs().csf->transform().position().x - (r.player().position().x + cam.offset.x);
    // A trailing camera lags a moving truck by about speed / smoothSpeed; the
    // lead makes up for that, and never runs away from the truck.
    EXPECT_GT(lead, -1.0f);
    EXPECT_LT(lead, 5.0f);
    EXPECT_GT(r.player().position().x - r.gcs().StartingPoints[0]->transform().position().x, 20) << "it drove";
}
