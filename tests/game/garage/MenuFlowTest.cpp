// The menu scene's screens and sequences: the first visit's loading screen
// and button reveal, the way back from a race, the rating request, the coin
// counter, the button sounds and shake cycles, drive now.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Animator.h"
#include "game/audio/SoundManager.h"
#include "game/garage/RatingPrompt.h"
#include "tests/game/garage/GarageFixture.h"

namespace {

// Runs the menu scene frame by frame in a headless world and checks what UIManager shows, stores
// and loads. Tests either let the fixture start the menu or build the scene first, plant fields
// such as the rating prompt, and only then run the first frame, because the start-up reads them.
// GameLoader's statics decide between the loading screen and the truck selection, so they have to
// be set before that frame. After that, time passes only through run() and runSeconds(), and waits
// are chosen to land just before or just after a deadline.
struct CountingPrompt : RatingPrompt {
    int calls = 0;
    bool fail = false;
    void RateAndReview() override {
        // Counted before the throw, so the failing service still shows one call.
        ++calls;
        if (fail) throw std::runtime_error("review service down");
    }
};

}  // namespace

TEST(MenuFlow, FirstStartShowsTheLoadingScreenThenTheMainMenuWithItsRevealAt16_24_32) {
    GarageFixture f;
    f.begin();
    // The first start leaves the same value that beginFromRace() plants by hand, so a later menu
    // load in this run counts as a return visit.
    EXPECT_EQ(GameLoader::gamefrom, 1);
    EXPECT_EQ(f.uim().openScreen(), UIManager::kLoadingScreen);
    const double start = f.world.time().time;
    while (f.uim().openScreen() == UIManager::kLoadingScreen && f.world.time().time < 20) f.h.run(1);
    // The loop above gives up at 20 s of world time, so a loading screen that never closes fails
    // here instead of hanging the test.
    ASSERT_EQ(f.uim().openScreen(), UIManager::kMainMenu);
    EXPECT_NEAR(f.world.time().time - start, 8, 0.03);
    // Reveal times measured from the main menu's opening.
    const double opened = f.world.time().time;
    // Runs up to a moment counted from the menu's opening, not for a fixed span, so the rounding
    // of each wait to whole frames does not add up. After at(1.65), at(2.35) runs for about 0.7 s.
    auto at = [&](double s) { f.runSeconds(opened + s - f.world.time().time); };
    eng::Animator* reveal[] = {f.uim().freereward_Btn, f.uim().garage_Btn, f.uim().play_Btn};
    const double times[] = {1.6, 2.4, 3.2};
    for (int i = 0; i < 3; ++i) {
        // Checked 0.05 s on each side of the reveal time: at 1.55 s the first animator must still
        // be off, at 1.65 s it must be on.
        at(times[i] - 0.05);
        EXPECT_FALSE(reveal[i]->enabled()) << i;
        at(times[i] + 0.05);
        EXPECT_TRUE(reveal[i]->enabled()) << i;
    }
    f.runSeconds(1);
    EXPECT_TRUE(reveal[2]->isInState("idle")) << "the intro ends in the idle pose";
    EXPECT_EQ(f.uim().openScreen(), UIManager::kMainMenu);
}

TEST(MenuFlow, BackFromARaceOpensOnlyTheTruckSelectionWithNoMarkerLitAndNoLoadingScreen) {
    GarageFixture f;
    f.prefs().setInt("SelectedCar", 0);
    f.beginFromRace();
    EXPECT_EQ(f.uim().openScreen(), UIManager::kCarSelection);
    EXPECT_EQ(f.uim().currentCar, 0);
    EXPECT_EQ(f.litMarkers(), 0);
    EXPECT_EQ(f.showRoomTrucks(), 1);
    // Ten seconds outlast the 8 s loading screen of a first visit, so a sequence started by
    // mistake would have changed the screen by now.
    f.runSeconds(10);
    EXPECT_EQ(f.uim().openScreen(), UIManager::kCarSelection) << "no loading screen or main menu later";
}

TEST(MenuFlow, RatingIsAskedOnlyOnTheFirstVisitBeforeAnyRaceAndAFailureStillOpensTheMenu) {
    // The switch is matched by exact case: "yes" turns the request on, "Yes" leaves it off. The
    // failing service expects one call, since the request is made and then throws.
    struct Case {
        const char* what;
        int fromgameplay;
        const char* rate;
        bool fail;
        int calls;
    } cases[] = {
        {"first visit, switch on", 0, "yes", false, 1},
        {"after a race", 1, "yes", false, 0},
        {"switch off", 0, "Yes", false, 0},
        {"failing service", 0, "yes", true, 1},
    };
    for (const Case& c : cases) {
        GarageFixture f;
        CountingPrompt prompt;
        prompt.fail = c.fail;
        GameLoader::fromgameplay = c.fromgameplay;
        f.world.loadScene(GarageFixture::kMenuScene);
        // Builds the scene without running a frame, which leaves a gap to plant the prompt and the
        // switch before the start-up. f.uim() dereferences the static pointer, so that is set by
        // hand first.
        f.world.flushPending();
        UIManager::uim = f.world.findObjectOfType<UIManager>();
        f.uim().appRating_ = &prompt;
        f.uim().sub_rateenable = c.rate;
        f.h.run(1);
        // The request falls about 4 s into the loading screen: 3.9 s is just short of it, the next
        // 0.2 s step crosses it, and 4 s more passes the 8 s at which the main menu opens.
        f.runSeconds(3.9);
        EXPECT_EQ(prompt.calls, 0) << c.what;
        f.runSeconds(0.2);
        EXPECT_EQ(prompt.calls, c.calls) << c.what;
        f.runSeconds(4);
        EXPECT_EQ(f.uim().openScreen(), UIManager::kMainMenu) << c.what;
        // A second visit in the same run never asks again.
        f.world.loadScene(GarageFixture::kMenuScene);
        f.h.run(1);
        // The reload builds a new menu, so the prompt and the switch are planted again. Without
        // them an unchanged count would prove nothing.
        f.uim().appRating_ = &prompt;
        f.uim().sub_rateenable = c.rate;
        f.runSeconds(9);
        EXPECT_EQ(prompt.calls, c.calls) << c.what;
    }
}

TEST(MenuFlow, WithoutARatingComponentTheRequestIsSkippedWithALine) {
    GarageFixture f;
    eng::LogCapture log;
    f.world.loadScene(GarageFixture::kMenuScene);
    f.world.flushPending();
    auto* uim = f.world.findObjectOfType<UIManager>();
    uim->sub_rateenable = "yes";
    uim->appRating_ = nullptr;  // a menu built without its rating component
    f.h.run(1);
    // Long enough for both the request at about 4 s and the end of the loading screen at 8 s, so
    // the missing component is shown not to stop the sequence.
    f.runSeconds(8.1);
    EXPECT_TRUE(log.containsSubstring("rating request skipped"));
    EXPECT_EQ(f.uim().openScreen(), UIManager::kMainMenu);
}

TEST(MenuFlow, CoinCounterShowsTheStoredBalanceEveryFrame) {
    GarageFixture f;
    f.begin();
    f.h.run(1);
    EXPECT_EQ(*eng::UiSystem::labelText(f.obj("CoinBalance")), "0");
    // Written straight to the store with no call into the menu, so the label can only change if
    // the menu reads the balance again on its own.
    f.prefs().setInt("TotalCash", 150);  // a won race
    f.h.run(1);
    EXPECT_EQ(*eng::UiSystem::labelText(f.obj("CoinBalance")), "150");
}

TEST(MenuFlow, TheTingLeavesTheSourceAtHalfVolumeForEveryLaterSound) {
    GarageFixture f;
    f.begin();
    ASSERT_NE(SoundManager::sm, nullptr);
    eng::AudioSource& src = *SoundManager::sm->m_AudioSource;
    SoundManager::sm->Play_Clicksound();
    EXPECT_FLOAT_EQ(src.volume, 1);
    EXPECT_EQ(src.clip, SoundManager::sm->click_Clip);
    SoundManager::sm->Play_tingsound();
    SoundManager::sm->Play_Slidesound();
    SoundManager::sm->Play_tupsound();
    // The sounds share one source. The ting sets its volume to 0.5 and neither of the two sounds
    // played after it puts back the 1 that the click had.
    EXPECT_FLOAT_EQ(src.volume, 0.5f);
    EXPECT_EQ(src.clip, SoundManager::sm->tup_clip) << "each sound replaces the source's clip";
}

TEST(MenuFlow, ShakesFallOneSecondApartInListOrderAndCycleAgain) {
    GarageFixture f;
    f.beginFromRace();
    UIManager& u = f.uim();
    // The scene's own buttons are replaced by three bare animators carrying the state names used
    // here, so the list order and its length are known.
    u.ButtonAnim.clear();
    for (int i = 0; i < 3; ++i) {
        auto& a = f.world.createObject("Shaker").addComponent<eng::Animator>();
        a.addState("idle", 1);
        a.addState("shakeanim", 0.5f);
        u.ButtonAnim.push_back(&a);
    }
    f.h.run(1);
    std::vector<double> shakes;
    u.ButtonShake();
    const double t0 = f.world.time().time;
    // 6.6 s at 60 frames a second is 396 frames: enough for two cycles of three shakes, at 1 to 6
    // s, and too short for a seventh at 7 s. A state time of 0 marks the frame a shake begins, so
    // a half-second shake is recorded once.
    for (int frame = 0; frame < 6.6 * 60; ++frame) {
        f.h.run(1);
        for (eng::Animator* a : u.ButtonAnim)
            if (a->isInState("shakeanim") && a->stateTime() == 0) shakes.push_back(f.world.time().time - t0);
    }
    ASSERT_EQ(shakes.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(shakes[i], double(i + 1), 0.04) << i;
}

TEST(MenuFlow, DriveNowStoresTheTruckAtOnceStopsTheShakesAndLoadsTheRaceThreeSecondsLater) {
    GarageFixture f;
    f.beginFromRace();
    f.uim().CarSelect(0);
    // Overwrites what is stored with another truck, so the 0 read after the click must have been
    // written by the click itself.
    f.prefs().setInt("SelectedCar", 7);
    f.uim().ButtonShake();
    ASSERT_TRUE(f.click("DriveNowButton"));
    EXPECT_EQ(f.prefs().getInt("SelectedCar"), 0) << "written before the loading screen's wait";
    EXPECT_EQ(f.uim().openScreen(), UIManager::kLoadingScreen);
    EXPECT_EQ(f.uim().shakeCycles(), 0);
    // Halfway through the 3 s wait the bar must already be past 0.6, so it runs ahead of a
    // straight line, which would give 0.5.
    f.runSeconds(1.5);
    float half = eng::UiSystem::imageFill(f.obj("Canvas/LoadingScreen/ProgressBar/Fill"));
    EXPECT_GT(half, 0.6f) << "the bar fills over the 3 s of the race loading";
    EXPECT_LT(half, 0.9f);
    f.runSeconds(1.4);
    EXPECT_GT(eng::UiSystem::imageFill(f.obj("Canvas/LoadingScreen/ProgressBar/Fill")), 0.99f);
    EXPECT_EQ(f.world.activeSceneIndex(), GarageFixture::kMenuScene);
    // Brings the total to 3.1 s. At 2.9 s the bar was full but the menu scene was still the active
    // one.
    f.runSeconds(0.2);
    EXPECT_EQ(f.world.activeSceneIndex(), GarageFixture::kRaceScene);
}

TEST(MenuFlow, PrivacyLinkOpensTheDeploymentsAddress) {
    GarageFixture f;
    f.begin();
    f.runSeconds(8.2);
    ASSERT_TRUE(f.click("PrivacyButton"));
    ASSERT_EQ(f.h.app.openedURLs().size(), 1u);
    EXPECT_EQ(f.h.app.openedURLs()[0], garageContent().deployment.privacyPolicyUrl);
    EXPECT_EQ(f.uim().openScreen(), UIManager::kMainMenu);
    EXPECT_EQ(f.uim().remoteConfigAddress(), garageContent().deployment.remoteConfigUrl);
}

TEST(MenuFlow, BackGoesFromUpgradesToTheGarageToTheMainMenuAndNoFurther) {
    GarageFixture f;
    f.beginFromRace();
    f.uim().CarSelect(0);
    f.uim().UpgradeCar();
    f.uim().Back();
    EXPECT_EQ(f.uim().openScreen(), UIManager::kCarSelection);
    EXPECT_EQ(f.uim().currentCar, 0);
    // Opened by hand over the garage. The next Back is used up by the popup and leaves the screen
    // alone; only the one after it goes to the main menu.
    f.uim().WatchavideoPoup->setActive(true);
    f.uim().Back();
    EXPECT_FALSE(f.uim().WatchavideoPoup->activeSelf()) << "back closes the popup first";
    EXPECT_EQ(f.uim().openScreen(), UIManager::kCarSelection);
    f.uim().Back();
    EXPECT_EQ(f.uim().openScreen(), UIManager::kMainMenu);
    f.uim().Back();
    EXPECT_EQ(f.uim().openScreen(), UIManager::kMainMenu);
}

TEST(MenuFlow, AGameControllerWalksTheMenuAndBBacksOut) {
    GarageFixture f;
    f.begin();
    f.runSeconds(8 + 3.7);  // loading screen, then the main menu's reveal
    auto& in = f.world.get<eng::Input>();
    // One frame held and one released, so each tap gives a single fresh press and the next tap of
    // the same button counts again.
    auto tap = [&](eng::PadButton b) {
        in.setPadButton(b, true);
        f.h.run(1);
        in.setPadButton(b, false);
        f.h.run(1);
    };
    auto& ui = f.world.get<eng::UiSystem>();
    ASSERT_NE(ui.navigationFocus(), nullptr);
    EXPECT_EQ(ui.navigationFocus()->gameObject().name(), "PlayButton") << "the main menu takes the focus on PLAY";
    EXPECT_TRUE(ui.focusRingShown());
    tap(eng::PadButton::DPadUp);  // GARAGE
    EXPECT_EQ(ui.navigationFocus()->gameObject().name(), "GarageButton");
    tap(eng::PadButton::A);
    // One more frame after the tap lets the new screen take the focus before it is checked.
    f.h.run(1);
    ASSERT_EQ(f.uim().openScreen(), UIManager::kCarSelection);
    EXPECT_TRUE(ui.focusRingShown()) << "the focus moves onto the garage at once";
    EXPECT_EQ(ui.navigationFocus()->gameObject().name(), "DriveNowButton");
    f.uim().UpgradeCar();
    f.h.run(1);
    tap(eng::PadButton::B);
    f.h.run(1);
    EXPECT_EQ(f.uim().openScreen(), UIManager::kCarSelection);
    tap(eng::PadButton::B);
    f.h.run(1);
    EXPECT_EQ(f.uim().openScreen(), UIManager::kMainMenu);
    tap(eng::PadButton::B);
    EXPECT_EQ(f.uim().openScreen(), UIManager::kMainMenu);
}
