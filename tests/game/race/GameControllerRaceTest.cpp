// The race loop: reveal and countdown timing, the per-frame read-outs, fuel,
// the pedals, and the rewarded-video requests.
#include "engine/core/Log.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/ads/sornaadsScript.h"
#include "game/state/GameLoader.h"
#include "tests/game/race/RaceFixture.h"

// Drives a whole race scene headlessly and checks what the controller shows and stores frame by
// frame. The tests build a RaceFixture and call begin(), then write straight into the controller's
// public fields, the truck bodies or the preference store, and advance time so that the controller
// reacts. A value set by hand is therefore only reflected in labels, sliders or the crown after a
// following step, whereas pedal and video calls are checked directly after the call. Tests about
// the running race go through runToRace() or six seconds of frames, because begin() stops while
// the opponent reveal is still on screen.
TEST(GameControllerRace, RevealTakesThreeAndAHalfSecondsAndTheCountdownOnePointThree) {
    RaceFixture f;
    f.begin();
    GameControllerScript& g = *f.gcs;
    const double t0 = f.now();
    // Minus one means not seen yet; the `< 0` guards below keep the first frame of each event, and
    // an event that does not happen fails its check by staying at -1.
    double revealEnd = -1, firstNumber = -1, raceStart = -1;
    while (f.now() - t0 < 6) {
        f.step();
        if (revealEnd < 0 && !shown(g.verusUI)) revealEnd = f.now() - t0;
        if (firstNumber < 0 && shown(g.race123go[0])) firstNumber = f.now() - t0;
        if (raceStart < 0 && g.StartRace) raceStart = f.now() - t0;
        // Only one countdown object at a time.
        int on = 0;
        for (auto* o : g.race123go) on += shown(o);
        ASSERT_LE(on, 1);
    }
    // Events are only noticed after a whole step, so each may be seen up to one frame off; the
    // small extra absorbs floating-point error in the summed time.
    const double frame = RaceFixture::kDt + 1e-6;
    EXPECT_NEAR(revealEnd, 3.5, frame);
    EXPECT_NEAR(firstNumber, 3.6, frame);
    // The countdown starts when the reveal ends, so 3.5 + 1.3 = 4.8 s; its first number comes 0.1
    // s in.
    EXPECT_NEAR(raceStart, 4.8, frame);
    EXPECT_TRUE(shown(g.Acceltostarttxt));
    EXPECT_TRUE(shown(g.Hand_accel));
    EXPECT_FALSE(f.playerBody->isKinematic());
    EXPECT_FALSE(f.opponentBody->isKinematic());
    EXPECT_TRUE(f.playerCtl->enabled());
    EXPECT_TRUE(f.opponentCtl->enabled());
}

TEST(GameControllerRace, PauseHoldsTheRevealAndCountdown) {
    RaceFixture f;
    f.begin();
    f.step();  // the connectivity check answers (online): it sets the time scale too
    f.world.time().timeScale = 0;
    // Ten seconds is more than twice the 4.8 s the sequence needs, so a reveal running on unscaled
    // time would be over by the next check.
    f.runSeconds(10);
    EXPECT_TRUE(shown(f.gcs->verusUI));
    f.world.time().timeScale = 1;
    f.runSeconds(5);
    EXPECT_TRUE(f.gcs->StartRace);
}

TEST(GameControllerRace, SpeedReadoutRoundsHalvesToEvenInBothLabels) {
    // Speeds whose km/h value is exactly x.5 in single precision.
    struct Case {
        float mps;
        long long shown;
    };
    // 2.91666675 m/s times 3.6 is 10.5 and must show 10, while 3.19444442 gives 11.5 and must show
    // 12. Rounding halves up would show 11 for the first, and truncation would show 11 for the
    // second.
    for (const Case& c : {Case{2.91666675f, 10}, Case{3.19444442f, 12}, Case{0, 0}}) {
        SCOPED_TRACE(c.mps);
        RaceFixture f;
        f.begin();
        // The truck is held kinematic until the race starts, so it is released here before it gets
        // a velocity.
        f.playerBody->setIsKinematic(false);
        f.playerBody->setVelocity({c.mps, 0, 0});
        f.step();
        // If the step changed the speed at all, the value would no longer lie on an exact half and
        // the label checks would prove nothing.
        ASSERT_FLOAT_EQ(f.playerBody->velocity().length(), c.mps);
        EXPECT_EQ(f.gcs->CarSpeedText->text(), std::to_string(c.shown));
        EXPECT_EQ(f.gcs->CarSpeedDummyText->text(), std::to_string(c.shown));
    }
}

TEST(GameControllerRace, ProgressIsStraightLineAndUnclamped) {
    RaceFixture f;
    f.begin();
    GameControllerScript& g = *f.gcs;
    g.DestinationDistance = 100;
    g.OpponentDestinationDistance = 100;
    f.player->transform().setPosition({RaceFixture::kFinishX + 20, 0, 0});  // 20 m past the finish
    f.opponent->transform().setPosition({RaceFixture::kFinishX - 150, 0, 0});
    f.step();
    // Progress is one minus the distance left over the full distance. The player is 20 m beyond
    // the line, which still counts as 20 m away: 1 - 20/100 = 0.8, not 1.2. The opponent gives 1 -
    // 150/100 = -0.5.
    EXPECT_FLOAT_EQ(g.playerpos, 0.8f);
    EXPECT_FLOAT_EQ(g.opponentpos, -0.5f);
    EXPECT_FLOAT_EQ(g.playerslider->value(), 0.8f);
    EXPECT_FLOAT_EQ(g.Opponentslider->value(), 0.0f);  // shown clamped
    EXPECT_FLOAT_EQ(g.Opponentslider->rawValue(), -0.5f);
}

TEST(GameControllerRace, CrownSitsOverTheLeaderTiesGoToTheOpponentHiddenOutsideTheRace) {
    RaceFixture f;
    f.begin();
    GameControllerScript& g = *f.gcs;
    EXPECT_FALSE(shown(g.CrownPlayer));
    f.runToRace();
    // Kinematic bodies stay where place() puts them, so the step inside it cannot shift the trucks
    // before the positions are compared.
    f.playerBody->setIsKinematic(true);
    f.opponentBody->setIsKinematic(true);
    auto place = [&](float playerX, float opponentX) {
        // Lanes either side of the finish line's z, so equal x means equal distance.
        f.player->transform().setPosition({playerX, 1, -1.5f});
        f.opponent->transform().setPosition({opponentX, 1, 1.5f});
        f.step();
    };
    place(100, 50);
    EXPECT_TRUE(shown(g.CrownPlayer));
    EXPECT_EQ(g.CrownPlayer->transform().position(), f.player->transform().position() + g.crownoffset);
    // Progress is relative to each truck's own full distance, so both are made equal; otherwise
    // equal x positions need not produce a tie.
    g.DestinationDistance = g.OpponentDestinationDistance = 200;
    place(100, 100);
    EXPECT_EQ(g.playerpos, g.opponentpos);
    EXPECT_EQ(g.CrownPlayer->transform().position(), f.opponent->transform().position() + g.crownoffset);
    EXPECT_EQ(g.PlayerNameDisplay->transform().position(), f.player->transform().position() + g.nameBoxoffset);
    EXPECT_EQ(g.OpponentNamedisplay->transform().position(), f.opponent->transform().position() + g.nameBoxoffset);
    g.DisplayWinner(0);
    f.step();
    EXPECT_FALSE(shown(g.CrownPlayer));
}

TEST(GameControllerRace, FuelBelowZeroFreezesTheGaugeAndTheNextFrameShowsThePopup) {
    RaceFixture f;
    f.begin();
    GameControllerScript& g = *f.gcs;
    g.CarAccel();
    // Fuel drains at 4 units per second, so a 0.05 s step takes 0.2 and leaves 0.05 - 0.2 = -0.15.
    g.fuel = 0.05f;
    f.step(0.05f);
    EXPECT_NEAR(g.fuel, -0.15f, 1e-6f);
    // The gauge holds 0.05/100, the level before this frame's drain. Once fuel is negative the
    // gauge is no longer written, so it stays there.
    EXPECT_FLOAT_EQ(g.fuelSlider->rawValue(), 0.0005f);
    EXPECT_FALSE(shown(g.OutoffuelPopup));
    f.step(0.05f);
    EXPECT_TRUE(shown(g.OutoffuelPopup));
    EXPECT_FLOAT_EQ(g.fuelSlider->rawValue(), 0.0005f);
    EXPECT_NEAR(g.fuel, -0.15f, 1e-6f);
    // The held pedal stays accepted; a new press is refused until a refill.
    EXPECT_TRUE(f.input->_Acceleration);
    g.RealseAccel();
    g.CarAccel();
    EXPECT_FALSE(f.input->_Acceleration);
    g.WatchedOutofFuel();
    EXPECT_FLOAT_EQ(g.fuel, 100);
    g.CarAccel();
    EXPECT_TRUE(f.input->_Acceleration);
}

TEST(GameControllerRace, EmptyTankPressAnimatesOnly) {
    RaceFixture f;
    f.begin();
    GameControllerScript& g = *f.gcs;
    // Exactly zero differs from below zero: presses are refused, but the popup needs a negative
    // value, and with no accepted pedal nothing drains the tank further.
    g.fuel = 0;
    g.CarAccel();
    g.CarBreak();
    EXPECT_TRUE(g.Accelanimator->getBool("accel"));
    EXPECT_TRUE(g.Brakeanimator->getBool("accel"));
    EXPECT_FALSE(f.input->_Acceleration);
    EXPECT_FALSE(f.input->_Brake);
    // This flag is true after begin(), so a press clears it even when the empty tank keeps the
    // input from going through.
    EXPECT_FALSE(g.oneTime);
    EXPECT_FALSE(shown(g.Acceltostarttxt));
    f.run(3);
    EXPECT_FLOAT_EQ(g.fuel, 0);
    EXPECT_FALSE(shown(g.OutoffuelPopup));
    g.RealseAccel();
    g.RealseBreak();
    EXPECT_FALSE(g.Accelanimator->getBool("accel"));
    EXPECT_FALSE(g.Brakeanimator->getBool("accel"));
}

TEST(GameControllerRace, BothPedalsUseFuelOnceAndHoldTheThrottle) {
    RaceFixture f;
    f.begin();
    GameControllerScript& g = *f.gcs;
    g.CarAccel();
    f.run(5);
    const float throttle = f.input->Acceleration;
    g.CarBreak();
    const float before = g.fuel;
    f.run(60);
    // Sixty frames are one second, costing 4 units in total; charging per pedal would cost 8.
    EXPECT_NEAR(before - g.fuel, 4.0f, 1e-3f);
    EXPECT_FLOAT_EQ(f.input->Acceleration, throttle);
    // Neither pedal: no fuel used.
    g.RealseAccel();
    g.RealseBreak();
    const float idle = g.fuel;
    f.run(30);
    EXPECT_FLOAT_EQ(g.fuel, idle);
}

TEST(GameControllerRace, LevelCaptionsShowTheStoredLevelPlusOne) {
    RaceFixture f;
    f.begin();
    // An empty store reads as level 0, hence 1 on screen; one set of labels carries the LEVEL
    // prefix, the other the bare number.
    EXPECT_EQ(f.gcs->LevelName[0]->text(), "LEVEL 1");
    EXPECT_EQ(f.gcs->LevelName[1]->text(), "LEVEL 1");
    EXPECT_EQ(f.gcs->Levelno[0]->text(), "1");
    f.prefs().setInt("SelectedLevel", 11);  // read again every frame
    f.step();
    EXPECT_EQ(f.gcs->LevelName[0]->text(), "LEVEL 12");
    EXPECT_EQ(f.gcs->Levelno[0]->text(), "12");
}

TEST(GameControllerRace, VideoRequestsTagBothManagersAndAskTheChosenNetwork) {
    struct Case {
        void (GameControllerScript::*request)();
        const char* key;
    };
    const Case cases[] = {{&GameControllerScript::watchavideoforfuel, "fuel"},
                          {&GameControllerScript::watchavideoforretry, "retry"},
                          {&GameControllerScript::watchvideoforskiplevel, "skiplevel"},
                          {&GameControllerScript::watchavideofordoublereward, "doublereward"},
                          {&GameControllerScript::watchavideoforreward, "freereward"}};
    RaceFixture f;
    f.begin();
    eng::GameObject& ads = f.world.createObject("Ads");
    ads.addComponent<AdManager>();
    ads.addComponent<sornaadsScript>();
    f.step();
    ASSERT_TRUE(AdManager::instance && sornaadsScript::instance);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Only the exact lower-case "yes" selects network B. Both an unset value and "Yes" fall
        // through to network A, so the comparison is case-sensitive.
        for (const char* network : {"unset", "Yes", "yes"}) {
            SCOPED_TRACE(network);
            if (std::string(network) == "unset")
                GameLoader::onlysornaads.reset();
            else
                GameLoader::onlysornaads = network;
            // A fresh capture for each request keeps a load message from an earlier pass from
            // satisfying this one.
            eng::LogCapture log;
            (f.gcs->*c.request)();
            // Both managers get the tag whichever network is asked.
            EXPECT_EQ(AdManager::instance->from, c.key);
            EXPECT_EQ(sornaadsScript::instance->from, c.key);
            // Network A has no video ready, so it asks for one; network B shows nothing.
            EXPECT_EQ(log.contains("Loading the rewarded ad."), std::string(network) != "yes");
        }
    }
}

TEST(GameControllerRace, VideoRequestWithoutAdManagersLogsAndDoesNothing) {
    RaceFixture f;
    f.begin();
    eng::LogCapture log;
    f.gcs->watchavideoforfuel();
    // One line covers the whole request, even though both managers are absent.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_FLOAT_EQ(f.gcs->fuel, 100);
}

TEST(GameControllerRace, RaceStartAsksAdNetworkAForAnInterstitialWhenNoneIsReady) {
    RaceFixture f;
    eng::GameObject& ads = f.world.createObject("Ads");
    ads.addComponent<AdManager>();
    f.step();  // the manager exists before the race scene starts, as after the menu
    // Capturing starts after the manager's first step, so the message must come from the race
    // starting and not from the manager's own start-up.
    eng::LogCapture log;
    f.begin();
    EXPECT_TRUE(log.contains("Loading the interstitial ad."));
    EXPECT_TRUE(ads.activeInHierarchy());  // it survived the scene load
}
