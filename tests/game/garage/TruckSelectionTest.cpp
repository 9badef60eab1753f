// Truck selection: the first truck shown, locks and lock-state buttons, the
// show-room truck, the watch-a-video popup's captions and progress pictures,
// and stored values the garage does not expect.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Image.h"
#include "game/ads/AdManager.h"
#include "game/ads/sornaadsScript.h"
#include "game/garage/MenuCars.h"
#include "tests/game/garage/GarageFixture.h"

// Checks which truck the garage shows and how its locks, buttons, popup, strip and show-room model
// follow from the stored values. The tests write keys such as "SelectedCar", "Car7" or
// "Watchavideo7" to the store, call CarSelect() or a screen method so that UIManager reads them,
// and then look at the objects it switched. Truck 0 stands for an unlocked truck and the others
// for locked ones unless a test stores otherwise. Where objects are replaced or the strip moves, a
// frame runs before the check.
TEST(TruckSelection, FreshInstallShowsTruckZeroUnlockedAndEveryOtherLocked) {
    GarageFixture f;
    f.beginFromRace();
    UIManager& u = f.uim();
    EXPECT_EQ(u.currentCar, 0);
    ASSERT_EQ(u.carLocks.size(), 40u);
    EXPECT_FALSE(u.carLocks[0]->activeSelf());
    for (size_t i = 1; i < u.carLocks.size(); ++i) EXPECT_TRUE(u.carLocks[i]->activeSelf()) << i;
    EXPECT_TRUE(u.upgrade_Btn->activeSelf());
    EXPECT_TRUE(u.drivenow_Btn->activeSelf());
    EXPECT_FALSE(u.watchavideocar_Btn->activeSelf());
}

TEST(TruckSelection, TheLockedTruckSwitchOpensOnTheFirstLockedTruckWithOnlyTheVideoButton) {
    GarageFixture f;
    f.begin();
    // Set after the start-up, so CarSelection() is called directly to make the choice again with
    // the switch on. Truck 0 is already unlocked, which makes truck 1 the first locked one.
    f.uim().sub_displaylockedtruck = "yes";
    f.uim().CarSelection();
    EXPECT_EQ(f.uim().currentCar, 1);
    EXPECT_FALSE(f.uim().upgrade_Btn->activeSelf());
    EXPECT_FALSE(f.uim().drivenow_Btn->activeSelf());
    EXPECT_TRUE(f.uim().watchavideocar_Btn->activeSelf());
    // Every truck unlocked: the stored truck is shown.
    for (int i = 0; i < 40; ++i) f.prefs().setInt("Car" + std::to_string(i), 1);
    // With all 40 trucks unlocked the search for a locked one finds nothing, and the stored 12 is
    // used although the switch is still on.
    f.prefs().setInt("SelectedCar", 12);
    f.uim().CarSelection();
    EXPECT_EQ(f.uim().currentCar, 12);
}

TEST(TruckSelection, FiveSelectionsLeaveOneShowRoomTruckShowingTheLastBodyAndOneMarker) {
    GarageFixture f;
    f.beginFromRace();
    ASSERT_TRUE(f.click("Truck3"));  // the tiles on the first page
    ASSERT_FALSE(f.click("Truck9")) << "off the page";
    // Selected by direct calls because trucks 9 and 39 are not on the strip's first page, where a
    // click on their tiles returns false.
    for (int car : {3, 9, 0, 39, 5}) f.uim().CarSelect(car);
    // A frame runs before counting, which gives the removal of the replaced show-room trucks time
    // to take effect.
    f.h.run(1);
    EXPECT_EQ(f.showRoomTrucks(), 1);
    EXPECT_EQ(f.litMarkers(), 1);
    EXPECT_TRUE(f.uim().carSelectIcons[5]->activeSelf());
    auto* show = f.world.findWithTag("menucar")->getComponent<MenuCars>();
    ASSERT_NE(show, nullptr);
    // The show-room truck carries all the bodies at once, and selecting truck 5 leaves body 5 as
    // the only active one.
    for (size_t i = 0; i < show->all_CarBodys.size(); ++i)
        EXPECT_EQ(show->all_CarBodys[i]->activeSelf(), i == 5) << i;
    EXPECT_EQ(*eng::UiSystem::labelText(f.obj("TruckName")), garageContent().trucks.truck(5).name);
}

TEST(TruckSelection, BackOnTheMainMenuNoShowRoomTruckStandsInItsPicture) {
    GarageFixture f;
    f.beginFromRace();
    f.uim().CarSelect(4);
    f.h.run(1);
    EXPECT_EQ(f.showRoomTrucks(), 1);
    f.uim().Back();
    f.h.run(1);
    EXPECT_EQ(f.uim().openScreen(), UIManager::kMainMenu);
    EXPECT_EQ(f.showRoomTrucks(), 0) << "the main menu's truck picture stands alone on the turntable";
    f.uim().CarSelection();
    f.h.run(1);
    EXPECT_EQ(f.showRoomTrucks(), 1);
}

TEST(TruckSelection, PopupCaptionFollowsTheCounterAndTheLayoutTheLock) {
    GarageFixture f;
    f.beginFromRace();
    UIManager& u = f.uim();
    // "Almost there" only once something was watched: a counter of 0 (never
    // seeded) is one video from the unlock with nothing watched.
    for (int counter : {5, 4, 3, 2, 1, 0, -3, 1000}) {
        // The counter is stored before the selection and the popup check, so both see the new
        // value.
        f.prefs().setInt("Watchavideo7", counter);
        u.CarSelect(7);
        u.VerifyCarunlock();
        // From 1 to 3 videos left gives the "almost there" text. 4 and 5 are too many, and 0, -3
        // and 1000 get the plain text too. The locked layout stays in all eight cases, because it
        // depends on the lock and not on the counter.
        bool few = counter >= 1 && counter <= 3;
        EXPECT_EQ(u.twomoretext->activeSelf(), few) << counter;
        EXPECT_EQ(u.videotext->activeSelf(), !few) << counter;
        EXPECT_TRUE(u.Lockedsetup->activeSelf());
        EXPECT_FALSE(u.Unlockedsetup->activeSelf());
        EXPECT_TRUE(u.DarkimageObj->activeSelf());
    }
    u.CarSelect(0);
    u.VerifyCarunlock();
    EXPECT_FALSE(u.Lockedsetup->activeSelf());
    EXPECT_TRUE(u.Unlockedsetup->activeSelf());
    EXPECT_FALSE(u.DarkimageObj->activeSelf());
}

TEST(TruckSelection, ProgressPicturesCountAndCaptionByCounter) {
    GarageFixture f;
    f.beginFromRace();
    UIManager& u = f.uim();
    // Known values for both pictures, indexed by the videos watched, which is 5 minus the counter.
    // A counter of 2 gives entry 3: the dark cover at 0.4 and the bar at 0.6.
    u.carfillvalues = {1, 0.8f, 0.6f, 0.4f, 0.2f, 0};
    u.slidervalues = {0, 0.2f, 0.4f, 0.6f, 0.8f, 1};
    // A counter outside 1..5 (never seeded, or damaged) has nothing watched.
    struct Case { int counter; int entry; const char* count; const char* caption; } cases[] = {
        {5, 0, "0 / 5 VIDEOS", "Watch 5 videos to unlock this truck"},
        {4, 1, "1 / 5 VIDEOS", "Watch 4 videos to unlock this truck"},
        {2, 3, "3 / 5 VIDEOS", "Almost there: 2 videos more!"},
        {1, 4, "4 / 5 VIDEOS", "Almost there: 1 video more!"},
        {0, 0, "0 / 1 VIDEOS", "Watch 1 video to unlock this truck"},
        {-3, 0, "0 / 1 VIDEOS", "Watch 1 video to unlock this truck"},
        {6, 0, "0 / 6 VIDEOS", "Watch 6 videos to unlock this truck"}};
    // Outside 1 to 5 the pictures stay at entry 0 and the total follows the counter, but is at
    // least 1: 6 gives "0 / 6", while 0 and -3 both give "0 / 1".
    for (const Case& c : cases) {
        f.prefs().setInt("Watchavideo9", c.counter);
        u.CarSelect(9);
        u.OpenWatchVideoPopup();
        EXPECT_FLOAT_EQ(u.DarkImage->fillAmount, u.carfillvalues[size_t(c.entry)]) << c.counter;
        EXPECT_FLOAT_EQ(u.videosfillbar->fillAmount, u.slidervalues[size_t(c.entry)]) << c.counter;
        EXPECT_EQ(*eng::UiSystem::labelText(f.obj("VideosCount")), c.count) << c.counter;
        // The caption is written to whichever of the two labels is showing, so the active one is
        // picked before its text is read.
        const char* shownCaption = u.twomoretext->activeSelf() ? "TwoMoreText" : "VideoText";
        EXPECT_EQ(*eng::UiSystem::labelText(f.obj(shownCaption)), c.caption) << c.counter;
        EXPECT_EQ(u.DarkImage->sprite, u.carSprites[9]);
        EXPECT_EQ(u.SelectedCarImage->sprite, u.carSprites[9]);
    }
}

TEST(TruckSelection, AStoredTruckOutsideTheListFallsBackToTruckZeroWithAnErrorLine) {
    // 40 is the first index past the list of 40, 1000 is far beyond it and -1 lies below it.
    for (int bad : {40, 1000, -1}) {
        GarageFixture f;
        // The capture has to exist before the menu starts, because the error line is written while
        // the stored truck is being read.
        eng::LogCapture log;
        f.prefs().setInt("SelectedCar", bad);
        f.beginFromRace();
        EXPECT_EQ(f.uim().currentCar, 0) << bad;
        EXPECT_TRUE(log.containsSubstring("truck " + std::to_string(bad) + " is not in the garage")) << bad;
        EXPECT_EQ(f.showRoomTrucks(), 1);
        f.h.run(2);
    }
}

TEST(TruckSelection, VideoButtonsAskTheAdNetworkWithTheirRewardKey) {
    GarageFixture f;
    f.beginFromRace();
    eng::GameObject& adsObject = f.world.createObject("Ads");
    auto& ads = adsObject.addComponent<AdManager>();
    adsObject.addComponent<sornaadsScript>();  // a request needs both managers
    f.h.run(1);
    ASSERT_EQ(AdManager::instance, &ads);
    struct Case { const char* button; const char* key; } cases[] = {
        {"PopupWatchButton", "cars"},        {"WheelRadiusVideo", "wheelradiusupgrade"},
        {"WheelOffsetVideo", "wheeloffsetupgrade"}, {"SpringLengthVideo", "springlengthupgrade"},
        {"SpringStrengthVideo", "springstrengthupgrade"}, {"EngineVideo", "engineupgrade"},
        {"FuelVideo", "fuelupgrade"},        {"FreeRewardButton", "freereward"},
    };
    // Truck 4 is locked, so its video button is available and opens the popup. The popup's own
    // button can be clicked only while that is open, so it is tested here and skipped in the loop.
    f.uim().CarSelect(4);
    f.uim().watchavideocar_Btn->getComponent<eng::Button>()->click();
    ASSERT_TRUE(f.active("WatchVideoPopup"));
    ASSERT_TRUE(f.click("PopupWatchButton"));
    EXPECT_EQ(ads.from, "cars");
    // The upgrade videos are reached through an unlocked truck, and the one-second wait lets all
    // six upgrade buttons appear, as they come up one after another.
    f.uim().CarSelect(0);
    f.uim().UpgradeCar();
    f.runSeconds(1);
    for (const Case& c : cases) {
        if (std::string(c.button) == "PopupWatchButton") continue;
        // The free reward button is on the main menu, so the screen is changed before its click.
        // It is the last case, so no upgrade button is needed after it.
        if (std::string(c.button) == "FreeRewardButton") f.uim().MainMenu();
        ASSERT_TRUE(f.click(c.button)) << c.button;
        EXPECT_EQ(ads.from, c.key) << c.button;
    }
}

TEST(TruckSelection, TheStripPagesWithItsButtonsAndFollowsTheShownTruck) {
    GarageFixture f;
    f.beginFromRace();
    EXPECT_TRUE(f.active("Truck7"));
    EXPECT_FALSE(f.active("Truck8"));
    // A page holds eight tiles: 0 to 7 on the first, 8 to 15 on the second, 32 to 39 on the fifth
    // and last. From the second page, one step back gives the first and another wraps round to the
    // last.
    ASSERT_TRUE(f.click("StripNext"));
    EXPECT_TRUE(f.active("Truck8"));
    EXPECT_FALSE(f.active("Truck0"));
    ASSERT_TRUE(f.click("StripPrev"));
    ASSERT_TRUE(f.click("StripPrev"));  // wraps to the last page
    EXPECT_TRUE(f.active("Truck39"));
    ASSERT_TRUE(f.click("Truck39"));
    EXPECT_EQ(f.uim().currentCar, 39);
    f.uim().CarSelect(12);  // an unlock or a grant showing another truck
    f.h.run(1);
    EXPECT_TRUE(f.active("Truck12"));
}

TEST(TruckSelection, ASwipeAcrossTheStripTurnsThePageWithoutPickingATruck) {
    GarageFixture f;
    f.beginFromRace();
    f.h.run(1);
    auto& in = f.world.get<eng::Input>();
    eng::Vec2 at = f.obj("Truck3").getComponent<eng::RectTransform>()->screenCenter();
    in.setMousePosition(at);
    in.setMouseButton(0, true);
    f.h.run(1);
    // Six steps of 30 pixels to the left, each in its own frame, so the strip sees a drag of 180
    // pixels and not a single jump. The press begins on tile 3, which would be picked if the
    // release counted as a click.
    for (int i = 1; i <= 6; ++i) {
        in.setMousePosition({at.x - 30.0f * float(i), at.y});
        f.h.run(1);
    }
    in.setMouseButton(0, false);
    f.h.run(1);
    EXPECT_EQ(f.uim().currentCar, 0) << "the tile under the finger was not picked";
    EXPECT_TRUE(f.active("Truck8"));
    EXPECT_FALSE(f.active("Truck3"));
}
