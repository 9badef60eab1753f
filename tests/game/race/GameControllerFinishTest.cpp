// The end of a race: winner, celebration truck, result screens and coins,
// level progression, the wreck screen, the race-side video grants, the
// profile photo, and the autoplay driver.
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/net/MemoryWebRequests.h"
#include "engine/render/ImageIO.h"
#include "engine/ui/Image.h"
#include "game/race/AutoPilot.h"
#include "tests/game/race/RaceFixture.h"

// Drives the controller from the moment a winner is named to the screens and coins that follow.
// Prefs are stored before begin(), which starts the race scene, and runToRace() gets past the
// opening reveal, because DisplayWinner starts its sequence only while the race runs. That
// sequence shows a banner at once, the celebration truck after one second and the result screen
// after three, so tests look just before and after these times or run 3.2 seconds. Other tests
// call the button and video handlers directly and check the stored level, the loaded scene and the
// time scale.
TEST(GameControllerFinish, PlayerWinShowsBannerThenCelebrationThenResultsAndPays150) {
    eng::LogCapture log;
    RaceFixture f;
    f.prefs().setInt("SelectedCar", 2);
    f.prefs().setInt("TotalCash", 40);
    f.begin();
    f.runToRace();
    GameControllerScript& g = *f.gcs;
    g.DisplayWinner(0);
    EXPECT_TRUE(shown(g.LevelClearedTextUI));
    EXPECT_FALSE(shown(g.LevelFailedTextUI));
    EXPECT_FALSE(g.StartRace);
    EXPECT_FALSE(f.playerCtl->enabled());
    EXPECT_FALSE(f.opponentCtl->enabled());
    EXPECT_FALSE(f.playerBody->isKinematic());  // physics keeps moving the trucks
    EXPECT_TRUE(f.follow->stopfollow);

    // Game time at the win. The loops step to 0.95 and 1.05 seconds after it, so the celebration
    // truck has to appear between these two points.
    const double t0 = f.now();
    while (f.now() - t0 < 0.95) f.step();
    EXPECT_FALSE(shown(g.CelebrationCar));
    while (f.now() - t0 < 1.05) f.step();
    EXPECT_TRUE(shown(g.CelebrationCar));
    EXPECT_FALSE(shown(f.player));
    EXPECT_EQ(g.CelebrationCar->transform().position(), f.player->transform().position());
    auto* display = g.CelebrationCar->getComponent<WinnerDisplay>();
    EXPECT_EQ(onlyActive(display->all_CarBodys), 2);
    EXPECT_FALSE(shown(g.levelClearUI));
    while (f.now() - t0 < 3.05) f.step();
    EXPECT_TRUE(shown(g.levelClearUI));
    EXPECT_FALSE(shown(g.levelFailedUI));
    // 40 stored coins and 150 for the win make 190.
    EXPECT_EQ(f.prefs().getInt("TotalCash"), 190);
    EXPECT_TRUE(log.contains("winner is 0"));
    EXPECT_FALSE(shown(g.LoadingAd));  // no interstitial is ready
    // Well past the result screen, to show that the win is paid once.
    f.runSeconds(3);
    EXPECT_EQ(f.prefs().getInt("TotalCash"), 190);
}

TEST(GameControllerFinish, LossShowsTheOpponentsBodyAndPaysNothing) {
    eng::LogCapture log;
    RaceFixture f;
    f.begin();
    GameControllerScript& g = *f.gcs;
    g.DisplayWinner(1);  // before the race runs: the id is stored, nothing else
    EXPECT_EQ(g.levelwinnerid, 1);
    EXPECT_FALSE(shown(g.LevelFailedTextUI));
    f.runToRace();
    g.DisplayWinner(1);
    f.runSeconds(3.2);
    EXPECT_TRUE(shown(g.LevelFailedTextUI));
    EXPECT_TRUE(shown(g.levelFailedUI));
    EXPECT_FALSE(shown(g.levelClearUI));
    EXPECT_FALSE(shown(f.opponent));
    EXPECT_TRUE(shown(f.player));
    // This test stores no opponent car, so the expected body is read from the pref instead of
    // being written as a number.
    EXPECT_EQ(onlyActive(g.CelebrationCar->getComponent<WinnerDisplay>()->all_CarBodys),
              f.prefs().getInt("SelectedOpponentCar"));
    EXPECT_EQ(f.prefs().getInt("TotalCash"), 0);
    // One line although DisplayWinner(1) was called twice: the call before the race started no
    // sequence.
    EXPECT_EQ(log.count("winner is 1"), 1);
}

TEST(GameControllerFinish, ALaterWinnerCallOnlyOverwritesTheId) {
    eng::LogCapture log;
    RaceFixture f;
    f.begin();
    f.runToRace();
    GameControllerScript& g = *f.gcs;
    g.DisplayWinner(1);
    // The first call has already ended the race, so this one changes the id but not the banner.
    // The log line, written later, reads the new id.
    g.DisplayWinner(0);
    EXPECT_EQ(g.levelwinnerid, 0);
    EXPECT_TRUE(shown(g.LevelFailedTextUI));
    EXPECT_FALSE(shown(g.LevelClearedTextUI));
    f.runSeconds(3.2);
    EXPECT_EQ(log.count("winner is 0"), 1);  // one result sequence, reading the id as it stands
    EXPECT_EQ(log.count("winner is 1"), 0);
}

TEST(GameControllerFinish, ContinueAdvancesTheLevelWithWrapAndLoadsTheMenu) {
    struct Case {
        int level, stored;
    };
    // Level 14 is the last one: 13 moves on to 14, while 14 and everything above it go back to 0.
    // This is a reset and not a remainder, since 30 also gives 0 where (30 + 1) % 15 would give 1.
    for (const Case& c : {Case{0, 1}, Case{13, 14}, Case{14, 0}, Case{30, 0}}) {
        SCOPED_TRACE(c.level);
        RaceFixture f;
        f.prefs().setInt("SelectedLevel", c.level);
        f.begin();
        f.gcs->continue_Levelclear();
        f.step();
        EXPECT_EQ(f.prefs().getInt("SelectedLevel"), c.stored);
        EXPECT_EQ(f.world.activeSceneIndex(), RaceFixture::kMenuScene);
    }
    RaceFixture f;
    f.prefs().setInt("SelectedLevel", 5);
    f.begin();
    // A lost level returns to the menu with the stored level unchanged.
    f.gcs->continue_LevelFailed();
    f.step();
    EXPECT_EQ(f.prefs().getInt("SelectedLevel"), 5);
    EXPECT_EQ(f.world.activeSceneIndex(), RaceFixture::kMenuScene);
}

TEST(GameControllerFinish, SkipLevelAndRetryGrantsReloadTheRace) {
    RaceFixture f;
    // The last level, so that skipping has to wrap to 0 as well.
    f.prefs().setInt("SelectedLevel", 14);
    f.begin();
    f.gcs->watchedvideoskiplevel();
    f.step();
    EXPECT_EQ(f.prefs().getInt("SelectedLevel"), 0);
    // begin() built the race once and the skip builds it again. The controller is therefore
    // reached through f.gcs each time: a reference kept from before the reload would belong to the
    // old scene.
    EXPECT_EQ(f.builds, 2);
    EXPECT_EQ(onlyActive(f.gcs->Levels), 0);
    f.gcs->WatchedRetryLevel();
    f.step();
    EXPECT_EQ(f.builds, 3);
    EXPECT_EQ(f.prefs().getInt("SelectedLevel"), 0);
    // Each call pays 150 on its own, so two make 300 from an empty purse.
    f.gcs->watchedvideodoublereward();
    f.gcs->watchedvideodoublereward();
    EXPECT_EQ(f.prefs().getInt("TotalCash"), 300);
}

TEST(GameControllerFinish, WreckScreenPausesThenResetsOrGivesUp) {
    RaceFixture f;
    f.begin();
    f.runToRace();
    GameControllerScript& g = *f.gcs;
    const eng::Vec3 before = f.player->transform().position();
    // Set by hand, so that the reset below has a flag to clear.
    g.playercarWrecked = true;
    g.EnabledWreckedUI();
    EXPECT_EQ(f.world.time().timeScale, 0);
    EXPECT_TRUE(shown(g.PlayerWreckedUI));
    // This way out continues the race: time runs again, the flag is cleared and the truck is
    // lifted by one unit from where it was.
    g.DisableWreckedUI();
    EXPECT_EQ(f.world.time().timeScale, 1);
    EXPECT_FALSE(g.playercarWrecked);
    EXPECT_FALSE(shown(g.PlayerWreckedUI));
    EXPECT_NEAR(f.player->transform().position().y, before.y + 1, 1e-4f);
    EXPECT_TRUE(g.StartRace);

    g.EnabledWreckedUI();
    // The other way out gives the race to the opponent and leads to the failed screen like any
    // loss.
    g.CloseWreckedUI();
    EXPECT_EQ(f.world.time().timeScale, 1);
    EXPECT_FALSE(shown(g.PlayerWreckedUI));
    EXPECT_EQ(g.levelwinnerid, 1);
    EXPECT_TRUE(shown(g.LevelFailedTextUI));
    f.runSeconds(3.2);
    EXPECT_TRUE(shown(g.levelFailedUI));
    EXPECT_EQ(f.prefs().getInt("TotalCash"), 0);
}

TEST(GameControllerFinish, SavedProfilePhotoShowsInTheFourImages) {
    RaceFixture f;
    auto photo = eng::Texture::solid(8, 4, eng::Color(0, 1, 0));
    // Saved before begin(), because the race start loads it. The odd size of 8 x 4 identifies the
    // picture in the checks below.
    ASSERT_TRUE(eng::ImageIO::savePng(f.h.dataDir + "/profilepic.png", *photo));
    f.prefs().setString("PlayerName", "Ana");
    f.begin();
    GameControllerScript& g = *f.gcs;
    for (eng::Image* img : {g.profilePhoto, g.NameBoxphoto, g.ingamephoto, g.Competitionphoto}) {
        ASSERT_TRUE(img->overrideSprite);
        EXPECT_EQ(img->overrideSprite->width, 8);
        EXPECT_EQ(img->overrideSprite->height, 4);
    }
    // A photo loaded during the race hides the name boxes until the next race.
    g.LoadProfilePic();
    EXPECT_FALSE(shown(g.PlayerNameDisplay));
    EXPECT_FALSE(shown(g.OpponentNamedisplay));
}

TEST(GameControllerFinish, NoProfilePhotoKeepsTheScenePictures) {
    eng::LogCapture log;
    RaceFixture f;
    f.begin();
    EXPECT_FALSE(f.gcs->profilePhoto->overrideSprite);
    EXPECT_FALSE(log.containsSubstring("profilepic.png")) << "no photo is the usual case: nothing to log every race";
}

TEST(GameControllerFinish, APhotoThatIsNoPictureFileLeavesTheRaceGoing) {
    eng::LogCapture log;
    RaceFixture f;
    std::filesystem::create_directories(f.h.dataDir + "/profilepic.png");  // used to throw out of the race start
    f.begin();
    EXPECT_FALSE(f.gcs->profilePhoto->overrideSprite);
    // A folder does exist at the path, so this is not the silent case of a missing photo: it has
    // to be logged with its reason.
    EXPECT_TRUE(log.contains("cannot open image " + f.h.dataDir + "/profilepic.png: not a regular file (a folder)"));
    f.runSeconds(1);
}

TEST(GameControllerFinish, AutoPilotHoldsTheAcceleratorThroughTheRace) {
    RaceFixture f;
    // Loads the scene directly instead of calling begin(), so that the pilot is attached before
    // the first frame runs.
    f.world.loadScene(RaceFixture::kRaceScene);
    f.gcs->gameObject().addComponent<AutoPilot>();
    f.step();
    f.step();
    EXPECT_FALSE(f.input->_Acceleration) << "no press during the opponent reveal";
    f.runSeconds(3.6);  // the reveal ends: the accelerate hint shows, the pilot presses
    EXPECT_TRUE(f.input->_Acceleration);
    EXPECT_FALSE(f.gcs->oneTime);
    EXPECT_FALSE(shown(f.gcs->Acceltostarttxt)) << "the first press hides the hint";
    // Nearly empty, so the tank runs dry within the next ten frames while the pilot keeps the
    // pedal down.
    f.gcs->fuel = 0.01f;
    f.run(10);
    EXPECT_TRUE(shown(f.gcs->OutoffuelPopup));
    EXPECT_TRUE(f.input->_Acceleration);  // still held
    EXPECT_GE(f.input->Acceleration, 1.0f);
}

TEST(GameControllerFinish, AWinNearTheTopOfTheCounterStopsThere) {
    eng::LogCapture log;
    RaceFixture f;
    // Only 47 below the largest 32-bit int, so adding 150 would overflow. The counter stops at its
    // limit and the win is worth 47 coins.
    f.prefs().setInt("TotalCash", 2147483600);
    f.begin();
    f.runToRace();
    f.gcs->DisplayWinner(0);
    f.runSeconds(3.2);
    EXPECT_EQ(f.prefs().getInt("TotalCash"), 2147483647);
    EXPECT_EQ(log.count("coins: 2147483600 + 150 is past the counter's range; held at 2147483647"), 1);
}

// The finish and its result screen are not covered by a later popup: the
// out-of-fuel popup does not open after the finish and one left open from
// the race closes when the result screen comes; a late "no connection"
// answer opens nothing either. The tank and the time scale are untouched.
TEST(GameControllerFinish, NoPopupCoversTheFinishOrTheResultScreen) {
    eng::LogCapture log;
    RaceFixture f;
    // Has to be set before begin(), as the race start sends the check. The answer then stays open
    // past the finish.
    f.h.web->stall(f.checkUrl);  // the connectivity check answers late
    f.begin();
    f.runToRace();
    GameControllerScript& g = *f.gcs;
    g.fuel = 0;
    f.input->_Acceleration = true;  // a pedal held on an empty tank
    // One frame with an empty tank and a held pedal opens the popup, so the result screen has
    // something to close.
    f.step();
    EXPECT_TRUE(shown(g.OutoffuelPopup)) << "during the race the popup opens as always";
    g.DisplayWinner(0);
    f.runSeconds(3.1);
    EXPECT_TRUE(shown(g.levelClearUI));
    EXPECT_FALSE(shown(g.OutoffuelPopup)) << "the result screen replaces it";
    // The pedal is still held and the tank still empty, the same state that opened the popup
    // before.
    f.runSeconds(1);
    EXPECT_FALSE(shown(g.OutoffuelPopup)) << "the held pedal does not bring it back";
    f.h.web->fail(f.checkUrl);
    f.runSeconds(31);  // the stalled check times out: no connection
    EXPECT_TRUE(log.contains("Internet Not Available"));
    EXPECT_FALSE(shown(g.InternetPopup));
    // The connection popup stops time when it opens, so a scale of 1 confirms that it never did.
    EXPECT_EQ(f.world.time().timeScale, 1);
    EXPECT_TRUE(shown(g.levelClearUI));
}

TEST(GameControllerFinish, GasDuringTheRevealAnswersTheStartHintForTheWholeRace) {
    // The same race with and without an early press, so that the missing hint can only come from
    // the press.
    for (bool early : {true, false}) {
        RaceFixture f;
        f.begin();
        GameControllerScript& g = *f.gcs;
        if (early) g.CarAccel();  // pressed while the rival is revealed
        f.runToRace();
        EXPECT_EQ(shown(g.Acceltostarttxt), !early);
        EXPECT_EQ(shown(g.Hand_accel), !early);
        // Without the early press the hint is still showing here, and the finish has to take it
        // away.
        g.DisplayWinner(1);
        EXPECT_FALSE(shown(g.Acceltostarttxt)) << "never on the results";
        EXPECT_FALSE(shown(g.Hand_accel));
    }
}
