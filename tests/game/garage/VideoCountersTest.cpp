// The first-run seeding, the garage's video grants and the upgrade screen's
// read-outs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/game/garage/GarageFixture.h"

namespace {
// Checks the counters and upgrade values that the menu keeps in the store for each truck, and the
// read-outs that repeat them. The first start seeds them, a watched video lowers a counter or
// raises an upgrade by 0.1, and the bars and texts of the upgrade screen are refreshed from the
// store once a frame, so a frame has to run between a grant and the check of its bar. The suffixes
// listed here complete keys of the form "Car0wheelradius".
const char* const kSuffixes[] = {"wheelradius", "wheeloffset", "springlength", "springstrength", "fuelupgrade",
                                 "engineupgrade"};
}

TEST(VideoCounters, FirstStartSeeds39CountersAndEveryUpgradeOnceOnly) {
    GarageFixture f;
    f.begin();
    EXPECT_EQ(f.prefs().getInt("FirstTime"), 1);
    for (int i = 0; i < 39; ++i) EXPECT_EQ(f.prefs().getInt(std::string("Watchavideo").append(std::to_string(i))), 5) << i;
    // A plain read cannot show that a key is absent, so the stored keys themselves are searched.
    auto keys = f.prefs().all();
    bool has39 = false;
    for (const auto& e : keys) has39 = has39 || e.key == "Watchavideo39";
    EXPECT_FALSE(has39) << "truck 39 gets no counter";
    EXPECT_EQ(f.prefs().getInt("Car0"), 1);
    for (int i = 0; i < 40; ++i)
        for (const char* s : kSuffixes) EXPECT_FLOAT_EQ(f.prefs().getFloat("Car" + std::to_string(i) + s), 0.1f);
    // A second start changes nothing, and writes "Car0" again.
    f.prefs().setInt("Watchavideo3", 2);
    // Two values are changed to tell the two kinds of write apart: the counter of 2 must survive
    // the second start, while "Car0" must come back to 1.
    f.prefs().setInt("Car0", 0);
    f.world.loadScene(GarageFixture::kMenuScene);
    f.h.run(1);
    EXPECT_EQ(f.prefs().getInt("Watchavideo3"), 2);
    EXPECT_FLOAT_EQ(f.prefs().getFloat("Car7wheelradius"), 0.1f);
    EXPECT_EQ(f.prefs().getInt("Car0"), 1);
}

TEST(VideoCounters, FiveCarsGrantsUnlockASeededTruckWithItsCounterLeftAtOne) {
    GarageFixture f;
    f.beginFromRace();
    UIManager& u = f.uim();
    u.CarSelect(6);
    // The first four grants take the seeded 5 down to 1 with the truck still locked. The fifth
    // finds a counter below 2, so it unlocks the truck and leaves the counter at 1.
    for (int expected : {4, 3, 2, 1}) {
        u.watchedvideo();
        EXPECT_EQ(f.prefs().getInt("Watchavideo6"), expected);
        EXPECT_NE(f.prefs().getInt("Car6"), 1);
    }
    u.watchedvideo();
    EXPECT_EQ(f.prefs().getInt("Car6"), 1);
    EXPECT_EQ(f.prefs().getInt("Watchavideo6"), 1);
    EXPECT_TRUE(u.upgrade_Btn->activeSelf());
    EXPECT_TRUE(u.drivenow_Btn->activeSelf());
    EXPECT_FALSE(u.watchavideocar_Btn->activeSelf());
    EXPECT_FALSE(u.carLocks[6]->activeSelf());
    f.h.run(1);
    EXPECT_EQ(f.showRoomTrucks(), 1);
}

TEST(VideoCounters, TheOpenPopupFollowsEveryVideoAndSaysUnlockedAfterTheFifth) {
    GarageFixture f;
    f.beginFromRace();
    UIManager& u = f.uim();
    u.CarSelect(6);
    u.OpenWatchVideoPopup();
    const float bar0 = u.videosfillbar->fillAmount;
    for (const char* count : {"1 / 5 VIDEOS", "2 / 5 VIDEOS", "3 / 5 VIDEOS", "4 / 5 VIDEOS"}) {
        u.watchedvideo();
        EXPECT_EQ(*eng::UiSystem::labelText(f.obj("VideosCount")), count);
    }
    EXPECT_GT(u.videosfillbar->fillAmount, bar0);
    EXPECT_TRUE(u.twomoretext->activeSelf());
    // Closing and reopening must rebuild the count from the store, so the same "4 / 5" shows that
    // progress is not kept in the popup alone.
    u.watchavideopopupDisable();
    u.OpenWatchVideoPopup();  // reopened: the same
    EXPECT_EQ(*eng::UiSystem::labelText(f.obj("VideosCount")), "4 / 5 VIDEOS");
    u.watchedvideo();
    EXPECT_TRUE(u.WatchavideoPoup->activeSelf());
    EXPECT_TRUE(u.Unlockedsetup->activeSelf()) << "the fifth video: TRUCK UNLOCKED! with its OK";
    EXPECT_FALSE(u.Lockedsetup->activeSelf());
}

TEST(VideoCounters, CountersOutsideTheSeededRangeNeverBreakTheGrant) {
    GarageFixture f;
    f.beginFromRace();
    UIManager& u = f.uim();
    // A counter far above the seeded 5 is lowered by one like any other, with no clamp to 5: 1000
    // becomes 999.
    f.prefs().setInt("Watchavideo8", 1000);
    u.CarSelect(8);
    u.watchedvideo();
    EXPECT_EQ(f.prefs().getInt("Watchavideo8"), 999);
    // Changed while truck 8 stays selected. The grant reads the store again and needs no new
    // selection to see the -3.
    f.prefs().setInt("Watchavideo8", -3);
    u.watchedvideo();
    EXPECT_EQ(f.prefs().getInt("Car8"), 1) << "a counter below 2 unlocks";
    u.CarSelect(39);  // never seeded: the first video unlocks it
    u.watchedvideo();
    EXPECT_EQ(f.prefs().getInt("Car39"), 1);
}

TEST(VideoCounters, ElevenUpgradeGrantsGive1point2000002WhileTheBarStaysAt09) {
    GarageFixture f;
    f.beginFromRace();
    UIManager& u = f.uim();
    u.CarSelect(0);
    u.UpgradeCar();
    f.h.run(1);
    EXPECT_FLOAT_EQ(u.wheelradiusfill->fillAmount, 0.1f);
    // The seeded 0.1 plus eleven grants of 0.1 makes 1.2, which repeated float addition turns into
    // 1.2000002. That is why the stored value is compared exactly below.
    for (int i = 0; i < 11; ++i) {
        u.Watchedvideowheelradius();
        f.h.run(1);
        // The eighth grant brings the value to 0.9, the most the bar shows. The three grants after
        // it still raise the stored value while the bar stays put.
        if (i == 7) {
            EXPECT_FLOAT_EQ(u.wheelradiusfill->fillAmount, 0.9f);
        }
    }
    EXPECT_EQ(f.prefs().getFloat("Car0wheelradius"), 1.2000002f);
    EXPECT_FLOAT_EQ(u.wheelradiusfill->fillAmount, 0.9f);
    // Each grant raises only its own upgrade.
    u.Watchedvideowheeloffset();
    u.Watchedvideospringlength();
    u.Watchedvideospringstrength();
    u.Watchedvideofuelupgrade();
    u.Watchedvideoengineupgrade();
    for (const char* s : kSuffixes)
        if (std::string(s) != "wheelradius") {
            EXPECT_FLOAT_EQ(f.prefs().getFloat(std::string("Car0") + s), 0.2f) << s;
        }
    f.h.run(1);
    EXPECT_FLOAT_EQ(u.enginefill->fillAmount, 0.2f);
    EXPECT_FLOAT_EQ(u.fuelfill->fillAmount, 0.2f);
}

TEST(VideoCounters, NaNOrNegativeUpgradesLeaveTheBarsAsTheyWere) {
    GarageFixture f;
    f.beginFromRace();
    UIManager& u = f.uim();
    u.CarSelect(2);
    // This frame fills the bars from the seeded 0.1. The same 0.1 after the bad values are stored
    // then means that the bars were left alone, not that they were reset.
    f.h.run(1);
    f.prefs().setFloat("Car2engineupgrade", std::numeric_limits<float>::quiet_NaN());
    f.prefs().setFloat("Car2fuelupgrade", -0.5f);
    f.h.run(1);
    EXPECT_FLOAT_EQ(u.enginefill->fillAmount, 0.1f);
    EXPECT_FLOAT_EQ(u.fuelfill->fillAmount, 0.1f);
    u.Watchedvideoengineupgrade();  // NaN stays NaN, nothing breaks
    f.h.run(1);
    EXPECT_FLOAT_EQ(u.enginefill->fillAmount, 0.1f);
}

TEST(VideoCounters, VideoCountTextFollowsTheCounterEveryFrame) {
    GarageFixture f;
    f.beginFromRace();
    UIManager& u = f.uim();
    // The text is 5 minus the counter with no limit at either end, so a counter of -3 reads "8/5"
    // and a counter of 0 reads "5/5".
    struct Case { int car; int counter; const char* text; } cases[] = {
        {0, 5, "0/5"}, {4, 2, "3/5"}, {39, 0, "5/5"}, {5, -3, "8/5"}};
    for (const Case& c : cases) {
        f.prefs().setInt("Watchavideo" + std::to_string(c.car), c.counter);
        // Assigned directly, without CarSelect(), so only the per-frame refresh can have written
        // the text.
        u.currentCar = c.car;
        f.h.run(1);
        EXPECT_EQ(u.watchedvideos->text(), c.text) << c.car;
    }
}

TEST(VideoCounters, UpgradeButtonsAppearATenthOfASecondApartThenTheShakesBegin) {
    GarageFixture f;
    f.beginFromRace();
    UIManager& u = f.uim();
    u.UpgradeCar();
    ASSERT_EQ(u.UpgradeBtns.size(), 6u);
    EXPECT_TRUE(u.UpgradeBtns[0]->activeSelf());
    EXPECT_FALSE(u.UpgradeBtns[1]->activeSelf());
    // At 0.12 s the second button, due at 0.1 s, is up and the third, due at 0.2 s, is not. The
    // next wait reaches 0.57 s, past the sixth at 0.5 s but before the shakes at 0.62 s.
    f.runSeconds(0.12);
    EXPECT_TRUE(u.UpgradeBtns[1]->activeSelf());
    EXPECT_FALSE(u.UpgradeBtns[2]->activeSelf());
    f.runSeconds(0.45);
    EXPECT_TRUE(u.UpgradeBtns[5]->activeSelf());
    EXPECT_EQ(u.shakeCycles(), 0);
    f.runSeconds(0.1);
    EXPECT_EQ(u.shakeCycles(), 1) << "the cycle starts at 6 x 0.1 + 0.02 s";
}

TEST(VideoCounters, TheNoticeOfTooFewCoinsShowsForTwoSeconds) {
    GarageFixture f;
    f.beginFromRace();
    UIManager& u = f.uim();
    u.UpgradeCar();
    u.EnableInsufficientcoins();
    EXPECT_TRUE(u.insufficentcoins->activeSelf());
    // The notice is checked at 1.9 s and again at 2.1 s, one check on each side of its 2 s.
    f.runSeconds(1.9);
    EXPECT_TRUE(u.insufficentcoins->activeSelf());
    f.runSeconds(0.2);
    EXPECT_FALSE(u.insufficentcoins->activeSelf());
}
