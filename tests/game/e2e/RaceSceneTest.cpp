// The race scene end to end: built from the shipped content into a headless
// world with real physics, driven by holding the accelerate pedal.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/HingeJoint.h"
#include "engine/ui/Text.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/race/UserInputControl.h"
#include "game/vehicles/MonsterTruckController.h"
#include "tests/game/e2e/RaceTestWorld.h"

using e2e::RaceWorld;

namespace {

bool racing(const RaceWorld& r) { return r.gcs().StartRace; }

}  // namespace

TEST(RaceScene, IsWiredToTheRaceController) {
    RaceWorld r;
    const GameControllerScript& g = r.gcs();
    const int levels = e2e::shippedContent().levels.count();
    EXPECT_EQ(g.playerCars.size(), 40u);
    EXPECT_EQ(g.oppponentCars.size(), 40u);
    EXPECT_EQ(static_cast<int>(g.Levels.size()), levels);
    EXPECT_EQ(static_cast<int>(g.StartingPoints.size()), levels);
    EXPECT_EQ(static_cast<int>(g.OpponentStartingPoints.size()), levels);
    EXPECT_EQ(g.race123go.size(), 4u);
    EXPECT_EQ(g.headlights.size(), 4u);
    EXPECT_GE(g.profileIcons.size(), 12u);
    EXPECT_EQ(g.profileIcons.size(), g.profileNames.size());
    for (auto* p : {g.FinishLine, g.CrownPlayer, g.PlayerNameDisplay, g.OpponentNamedisplay, g.LevelFailedTextUI,
                    g.LevelClearedTextUI, g.levelClearUI, g.levelFailedUI, g.verusUI, g.Acceltostarttxt, g.Hand_accel,
                    g.OutoffuelPopup, g.PlayerWreckedUI, g.CelebrationCar, g.LoadingAd, g.InternetPopup})
        EXPECT_NE(p, nullptr);
    EXPECT_TRUE(g.Accelanimator && g.Brakeanimator && g.CarSpeedText && g.CarSpeedDummyText && g.playerslider &&
                g.Opponentslider && g.fuelSlider && g.csf && g.opponentprofilepic && g.opponentname && g.opponentStatus);
    // The set-up showed the chosen level, the chosen truck body and the versus screen.
    EXPECT_TRUE(g.Levels[0]->activeSelf());
    EXPECT_FALSE(g.Levels[1]->activeSelf());
    EXPECT_TRUE(g.playerCars[0]->activeSelf());
    EXPECT_TRUE(g.verusUI->activeSelf());
    EXPECT_TRUE(g.Playerrigidbody->isKinematic());
    // The level's sky went to the race camera.
    auto* cam = r.h.world.findObjectOfType<eng::Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->skyTop, e2e::shippedContent().levels.level(0).skyTop);
    // Every collider of each truck carries its side's tag.
    std::vector<eng::Collider*> cols;
    g.Playerrigidbody->gameObject().getComponentsInChildren(cols, true);
    ASSERT_FALSE(cols.empty());
    for (auto* c : cols) EXPECT_EQ(c->gameObject().tag(), "Player") << c->gameObject().name();
    cols.clear();
    g.Opponent->getComponentsInChildren(cols, true);
    for (auto* c : cols) EXPECT_EQ(c->gameObject().tag(), "Opponent") << c->gameObject().name();
    for (const char* name : {"AccelButton", "BrakeButton", "ClearContinueButton", "FailedContinueButton",
                             "DoubleRewardButton", "SkipLevelButton", "ResetButton", "GiveUpButton"})
        EXPECT_NE(eng::UiSystem::findByName(r.h.world, name), nullptr) << name;
}

// The player's rig weighs what the chosen truck weighs, through the countdown
// and the switch from kinematic; an unknown truck shows truck 0 and weighs it.
// The rival keeps the rig's mass whatever body it shows.
TEST(RaceScene, ThePlayersRigWeighsTheChosenTruckAndTheRivalsTheRigs) {
    const GameContent& c = e2e::shippedContent();
    ASSERT_GT(c.trucks.truck(39).chassisMass, c.trucks.truck(0).chassisMass);
    for (int truck : {0, 39, 40}) {
        RaceWorld r(0, truck);
        const float want = c.trucks.truck(truck == 40 ? 0 : truck).chassisMass;
        EXPECT_FLOAT_EQ(r.player().mass(), want) << "truck " << truck;
        r.autoplay();
        ASSERT_TRUE(r.runUntil([&] { return racing(r); }, 20));
        EXPECT_FLOAT_EQ(r.player().mass(), want) << "truck " << truck << " once racing";
        EXPECT_FLOAT_EQ(r.opponent().getComponent<eng::RigidBody>()->mass(), c.settings.rig.chassisMass);
    }
}

TEST(RaceScene, ThePedalButtonsDriveTheControllerAndKeysHoldThem) {
    RaceWorld r;
    ASSERT_TRUE(r.runUntil([&] { return racing(r); }, 8));
    auto* accel = eng::UiSystem::findByName(r.h.world, "AccelButton")->getComponent<eng::Button>();
    ASSERT_TRUE(accel->press());
    r.h.run(2);
    EXPECT_TRUE(UserInputControl::uic->_Acceleration);
    EXPECT_TRUE(r.gcs().Accelanimator->getBool("accel"));
    EXPECT_FALSE(r.gcs().Acceltostarttxt->activeSelf());
    accel->release();
    r.h.run(1);
    EXPECT_FALSE(UserInputControl::uic->_Acceleration);
    EXPECT_EQ(std::vector<eng::Key>({eng::Key::Right, eng::Key::D}), accel->hotkeys);
    EXPECT_EQ(accel->padAxis, static_cast<int>(eng::PadAxis::TriggerRight));
}

TEST(RaceScene, AutoplayOnLevelOneDrivesFiftyMetresInTwentySecondsAndStaysUpright) {
    RaceWorld r(0);
    r.autoplay();
    ASSERT_TRUE(r.runUntil([&] { return racing(r); }, 8)) << "the countdown never released the trucks";
    float x0 = r.player().position().x;
    double t0 = r.h.world.time().time;
    r.runUntil([] { return false; }, 20);
    EXPECT_GE(r.h.world.time().time - t0, 19.9);
    EXPECT_GE(r.player().position().x - x0, 50);
    EXPECT_GT(r.player().gameObject().transform().up().y, 0.7f);
}

// The "Jump" brake held (with the accelerate pedal) while the countdown lets
// go: both trucks stand on locked wheels, motors off, the read-out says 0 and
// the physics stays quiet.
TEST(RaceScene, HoldingTheJumpBrakeThroughTheCountdownKeepsBothTrucksStanding) {
    RaceWorld r(0);
    r.autoplay();
    r.h.world.get<eng::Input>().overrideAxis("Jump", 1);
    eng::LogCapture log;
    ASSERT_TRUE(r.runUntil([&] { return racing(r); }, 8));
    const eng::Vec3 player = r.player().position(), rival = r.opponent().transform().position();
    r.runUntil([] { return false; }, 3);
    EXPECT_EQ(r.gcs().CarSpeedText->text(), "0");
    EXPECT_LT((r.player().position() - player).length(), 0.3f);
    EXPECT_LT((r.opponent().transform().position() - rival).length(), 0.3f);
    for (eng::GameObject* truck : {&r.player().gameObject(), &r.opponent()})
        for (eng::HingeJoint* j : truck->getComponent<MonsterTruckController>()->wheelJoints)
            EXPECT_EQ(j->motor().force, 0) << truck->name();
    EXPECT_FALSE(log.containsSubstring("invalid numbers"));
}

TEST(RaceScene, TheRaceEndsWithAWinnerAndItsResultScreen) {
    RaceWorld r(0);
    r.autoplay();
    eng::LogCapture log;
    int cash = r.h.prefs.getInt("TotalCash");
    auto shown = [&] {
        return r.gcs().levelClearUI->activeInHierarchy() || r.gcs().levelFailedUI->activeInHierarchy();
    };
    ASSERT_TRUE(r.runUntil(shown, 90)) << "no result screen";
    bool playerWon = log.contains("winner is 0");
    EXPECT_TRUE(playerWon || log.contains("winner is 1"));
    EXPECT_EQ(r.h.prefs.getInt("TotalCash") - cash, playerWon ? 150 : 0);
    EXPECT_EQ(r.gcs().levelClearUI->activeInHierarchy(), playerWon);
    EXPECT_TRUE(playerWon) << "a full-throttle player should beat the level-one opponent";
}

TEST(RaceScene, TheTrucksTakeTheFuelCansInTheirLanesOnTheWayToTheFinish) {
    const int L = 13;
    const auto& level = e2e::shippedContent().levels.level(L);
    ASSERT_FALSE(level.fuelCans.empty());
    RaceWorld r(L);
    r.autoplay();
    eng::LogCapture log;
    ASSERT_TRUE(r.runUntil([&] { return log.contains("winner is 0") || log.contains("winner is 1"); }, 90));
    eng::GameObject* track = r.gcs().Levels[L];
    int k = 0;
    for (const auto& can : level.fuelCans) {
        eng::Transform* t = track->transform().find("FuelCan" + std::to_string(k++));
        ASSERT_NE(t, nullptr);
        if (can.lane != td::Lane::Opponent) {
            EXPECT_FALSE(t->gameObject().activeSelf()) << "can at " << can.at;
        }
    }
}

TEST(RaceScene, TheNightLevelLightsTheHeadlights) {
    RaceWorld r(10);
    for (auto* l : r.gcs().headlights) EXPECT_TRUE(l->activeSelf());
    RaceWorld day(9);
    for (auto* l : day.gcs().headlights) EXPECT_FALSE(l->activeSelf());
}

TEST(RaceScene, ATruckOnItsRoofIsWreckedAndTheResetButtonPutsItBack) {
    RaceWorld r(0);
    ASSERT_TRUE(r.runUntil([&] { return racing(r); }, 8));
    eng::RigidBody& body = r.player();
    body.setPosition(body.position() + eng::Vec3(0, 1.5f, 0));
    body.setRotation(eng::Quat::euler(0, 90, 180));
    body.setVelocity({});
    GameControllerScript& g = r.gcs();
    ASSERT_TRUE(r.runUntil([&] { return g.PlayerWreckedUI->activeInHierarchy(); }, 8)) << "no wreck screen";
    EXPECT_TRUE(g.playercarWrecked);
    EXPECT_FLOAT_EQ(r.h.world.time().timeScale, 0);
    auto* reset = eng::UiSystem::findByName(r.h.world, "ResetButton")->getComponent<eng::Button>();
    ASSERT_TRUE(reset->click());
    r.h.run(1);
    EXPECT_FALSE(g.PlayerWreckedUI->activeInHierarchy());
    EXPECT_FLOAT_EQ(r.h.world.time().timeScale, 1);
    r.autoplay();
    float x0 = body.position().x;
    r.runUntil([] { return false; }, 4);
    EXPECT_GT(body.gameObject().transform().up().y, 0.7f);
    EXPECT_GT(body.position().x - x0, 10) << "the reset truck should drive on";
}

namespace {

// A fixed race (level 4, truck 8, autoplay, 900 frames) hashed frame by frame
// over both trucks' positions and rotations, bit for bit. With `trace` set,
// every frame's hash and values go there, one line per frame:
//   frame <n> <hash> player <x y z qx qy qz qw> opponent <...>
// in exact hexadecimal floats, so that runs on two machines (or CPUs) can be
// compared line by line to find the first frame and value that differ.
uint64_t raceHash(uint64_t seed, std::FILE* trace = nullptr) {
    RaceWorld r(3, 7, seed);
    r.autoplay();
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        hash = (hash ^ bits) * 1099511628211ull;
    };
    for (int frame = 1; frame <= 900; ++frame) {
        r.h.run(1);
        if (trace) std::fprintf(trace, "frame %d", frame);
        const char* who[] = {"player", "opponent"};
        int i = 0;
        for (eng::GameObject* o : {&r.player().gameObject(), &r.opponent()}) {
            eng::Vec3 p = o->transform().position();
            eng::Quat q = o->transform().rotation();
            if (trace) std::fprintf(trace, " %s", who[i++]);
            for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) {
                mix(f);
                if (trace) std::fprintf(trace, " %a", static_cast<double>(f));
            }
        }
        if (trace) std::fprintf(trace, " hash %016" PRIx64 "\n", hash);
    }
    mix(static_cast<float>(r.h.prefs.getInt("opponentprofileno")));
    return hash;
}

}  // namespace

// The hash is printed so that builds for other CPUs can be compared with
// this one; TRUCKDUEL_RACE_TRACE=<file> writes the frame-by-frame trace.
TEST(RaceScene, AFixedSeedRaceIsDeterministic) {
    std::FILE* trace = nullptr;
    if (const char* path = std::getenv("TRUCKDUEL_RACE_TRACE")) {
        trace = std::fopen(path, "w");
        ASSERT_NE(trace, nullptr) << path;
    }
    const uint64_t first = raceHash(7, trace);
    if (trace) std::fclose(trace);
    EXPECT_EQ(first, raceHash(7));
    std::printf("race hash (seed 7, 900 frames): %016" PRIx64 "\n", first);
}
