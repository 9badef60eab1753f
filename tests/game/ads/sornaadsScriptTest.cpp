// Ad network B's manager against the local test-ad service: the
// placements' loaded flags, the waterfalls, the show callbacks and their
// grants, the banner toggle.
#include "tests/game/ads/AdsFixture.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace {
// The placements expected to load at start. Banner_Android is not among them, so onlyFilling never
// switches it off.
const char* kAll[] = {"Interstitial_Android_1", "Rewarded_Android", "Interstitial_Highest", "Rewarded_Highest",
                      "Interstitial_High",      "Rewarded_High",    "Interstitial_Medium",  "Rewarded_Medium"};

// Settings in which only the listed placements ever fill.
std::string onlyFilling(const std::vector<std::string>& filled) {
    // Works by exclusion: each placement not listed gets a "b.<name>.fill=0," entry, so one listed
    // name gives seven entries and an empty list switches off all eight. A misspelled name matches
    // nothing and silently leaves its placement off.
    std::string o;
    for (const char* p : kAll)
        if (std::find(filled.begin(), filled.end(), p) == filled.end()) o += std::string("b.") + p + ".fill=0,";
    return o;
}
}  // namespace

// The log capture has to exist before the fixture, because the start-up and the first loads happen
// while the fixture is built.
TEST(sornaadsScript, StartsAndLoadsEveryPlacementOnce) {
    eng::LogCapture log;
    AdsFixture f("b.platform=Android");
    EXPECT_TRUE(log.contains("Android supported by Advertisement"));  // the name the network reports
    EXPECT_FALSE(log.containsSubstring("Linux"));
    EXPECT_TRUE(log.contains("Init Success"));
    // An exact count of one also catches a placement that is requested twice at start.
    for (const char* p : kAll) EXPECT_EQ(log.count(std::string("Load Success: ") + p), 1) << p;
    EXPECT_TRUE(f.b->IsInterstitalLoaded && f.b->IsRewardedLoaded_medium && f.b->IsRewardedLoaded_highest);
}

// Together the cases pin the order Highest, High, Medium, Android within one kind of ad. With
// Android, Medium and High interstitials loaded, High is shown. The kinds never mix: a lone
// Rewarded_Highest leaves the interstitial waterfall with nothing to show.
TEST(sornaadsScript, WaterfallsShowTheBestLoadedPlacement) {
    struct Case {
        std::vector<std::string> loaded;
        bool rewarded;
        const char* shown;  // "" none
    } cases[] = {
        {{"Interstitial_Android_1"}, false, "Interstitial_Android_1"},
        {{"Interstitial_Android_1", "Interstitial_Medium", "Interstitial_High"}, false, "Interstitial_High"},
        {{"Interstitial_Highest", "Interstitial_High"}, false, "Interstitial_Highest"},
        {{"Rewarded_High", "Rewarded_Android"}, true, "Rewarded_High"},
        {{"Rewarded_Medium", "Rewarded_Android"}, true, "Rewarded_Medium"},
        {{"Rewarded_Android", "Interstitial_Highest"}, true, "Rewarded_Android"},
        {{"Rewarded_Highest"}, false, ""},
        {{}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        AdsFixture f(onlyFilling(c.loaded));
        // Taken before the show, so the check below measures only the load that the show itself
        // adds.
        const int loadsBefore = f.ads->loadsInFlight();
        if (c.rewarded) f.b->ShowWaterfallRewarded();
        else f.b->ShowWaterfallInterstital();
        EXPECT_EQ(f.ads->showingUnit(), c.shown);
        // A shown placement is reloaded at once; with nothing shown nothing is requested.
        EXPECT_EQ(f.ads->loadsInFlight(), loadsBefore + (*c.shown ? 1 : 0));
    }
}

TEST(sornaadsScript, AShowOperationClearsTheFlagOrOnlyLoads) {
    AdsFixture f(onlyFilling({"Interstitial_Android_1"}));
    ASSERT_TRUE(f.b->IsInterstitalLoaded);
    f.b->ShowNonRewardedAd();
    EXPECT_FALSE(f.b->IsInterstitalLoaded);
    EXPECT_EQ(f.ads->showingUnit(), "Interstitial_Android_1");
    // This one load is the replacement requested by the show; it is what sets the flag again
    // further down.
    EXPECT_EQ(f.ads->loadsInFlight(), 1);
    f.runSeconds(1.2);
    EXPECT_FALSE(f.ads->showing());
    EXPECT_TRUE(f.b->IsInterstitalLoaded);  // reloaded while it was on screen
    f.b->ShowRewardedAd();                  // not loaded: shows nothing, asks for a load
    EXPECT_FALSE(f.ads->showing());
    // The interstitial's reload has finished by now, so the single load in flight is the one
    // ShowRewardedAd just asked for.
    EXPECT_EQ(f.ads->loadsInFlight(), 1);
}

TEST(sornaadsScript, TheBannerPlacementsLoadSetsNoFlag) {
    eng::LogCapture log;
    // Without a placement name the setting stops every placement from filling, so all flags start
    // false and a flag wrongly set by the banner's callback would stand out.
    AdsFixture f("b.fill=0");
    EXPECT_TRUE(log.contains("Load Failed: [NO_FILL:Rewarded_Android] No fill for placement Rewarded_Android."));
    f.b->OnAdsAdLoaded("Banner_Android");
    EXPECT_TRUE(log.contains("Load Success: Banner_Android"));
    for (bool flag : {f.b->IsInterstitalLoaded, f.b->IsRewardedLoaded, f.b->IsInterstitalLoaded_highest,
                      f.b->IsRewardedLoaded_highest, f.b->IsInterstitalLoaded_high, f.b->IsRewardedLoaded_high,
                      f.b->IsInterstitalLoaded_medium, f.b->IsRewardedLoaded_medium})
        EXPECT_FALSE(flag);
}

// The grant depends on the kind of placement, not on how the show ended: a skipped rewarded video
// still pays 150, while an interstitial watched to its end pays nothing.
TEST(sornaadsScript, RewardedCompletionsGrantSkippedOrNotInterstitialsNever) {
    struct Case {
        const char* placement;
        bool skip;          // close or skip early
        int coins;
        const char* state;
    } cases[] = {
        {"Rewarded_Medium", true, 150, "SKIPPED"},
        {"Rewarded_Medium", false, 150, "COMPLETED"},
        {"Interstitial_Medium", true, 0, "SKIPPED"},
        {"Interstitial_Medium", false, 0, "COMPLETED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.placement) + (c.skip ? " early" : " whole"));
        AdsFixture f(onlyFilling({c.placement}), /*autoClose=*/false);
        // Set for the interstitial cases too, so their zero coins can't be put down to a missing
        // reward key.
        f.b->from = "freereward";
        eng::LogCapture log;
        // Wrapped in std::string because comparing two char pointers with == would compare
        // addresses, not text.
        if (std::string(c.placement) == "Rewarded_Medium") f.b->ShowRewardedAd_Medium();
        else f.b->ShowNonRewardedAd_medium();
        ASSERT_TRUE(f.ads->showing());
        f.runSeconds(c.skip ? 0.6 : 1.1);
        // An early exit uses the skip button if the ad offers one and the close button otherwise;
        // the table expects SKIPPED either way.
        ASSERT_TRUE(c.skip && f.ads->skippable() ? f.ads->pressSkip() : f.ads->pressClose());
        f.runSeconds(0.05);
        EXPECT_TRUE(log.contains(std::string("OnSornaAdsShowStart: ") + c.placement));
        EXPECT_TRUE(log.contains(std::string("OnSornaAdsShowComplete: [") + c.state + "]: " + c.placement));
        EXPECT_EQ(f.prefs().getInt("TotalCash"), c.coins);
    }
}

// A completion pays only while a show is waiting for it, and only once. Both early calls arrive
// with no show open, so the coins stay at 0 although a reward key is set; an unknown placement is
// still logged.
TEST(sornaadsScript, CompletionsNoShowIsWaitingForGrantNothing) {
    AdsFixture f;
    f.b->from = "freereward";
    eng::LogCapture log;
    f.b->OnAdsShowComplete("Rewarded_High", eng::AdsShowCompletionState::COMPLETED);
    f.b->OnAdsShowComplete("Rewarded_Sideways", eng::AdsShowCompletionState::COMPLETED);
    EXPECT_EQ(f.prefs().getInt("TotalCash"), 0);
    EXPECT_TRUE(log.contains("OnSornaAdsShowComplete: [COMPLETED]: Rewarded_Sideways"));
    // Every placement is loaded here, so the waterfall picks Rewarded_Highest and its own
    // completion pays 150. The repeated callback must leave 150, not 300.
    f.b->ShowWaterfallRewarded();
    f.runSeconds(1.2);
    f.b->OnAdsShowComplete("Rewarded_Highest", eng::AdsShowCompletionState::COMPLETED);  // a repeat
    EXPECT_EQ(f.prefs().getInt("TotalCash"), 150);
}

TEST(sornaadsScript, ToggleBannerShowsAtTheBottomCentreThenHides) {
    AdsFixture f;
    ASSERT_FALSE(f.b->bannerWanted());
    f.b->ToggleBanner();
    // The banner is not expected at once: the toggle only has to have it on screen within 0.2 s.
    f.runSeconds(0.2);
    EXPECT_TRUE(f.ads->bannerShown('b'));
    EXPECT_EQ(f.ads->testB().bannerPlacement(), "Banner_Android");
    EXPECT_EQ(f.ads->testB().bannerPosition(), eng::AdsBannerPosition::BOTTOM_CENTER);
    auto* strip = eng::UiSystem::find(f.world, "TestAdBanners/BannerB");
    ASSERT_TRUE(strip);
    // Screen y grows downwards, so a large centre y puts the strip near the bottom edge.
    EXPECT_GT(strip->getComponent<eng::RectTransform>()->screenCenter().y, 620);
    f.b->ToggleBanner();
    f.runSeconds(0.05);
    EXPECT_FALSE(f.ads->bannerShown('b'));
    EXPECT_FALSE(f.b->bannerWanted());
}

TEST(sornaadsScript, AFailedStartIsLoggedAndNothingLoads) {
    eng::LogCapture log;
    AdsFixture f("b.init=fail");
    EXPECT_TRUE(log.contains("Init Failed: [INTERNAL_ERROR]: Initialization failed (test setting)."));
    EXPECT_FALSE(log.containsSubstring("Load Success"));
    f.runSeconds(41);  // no periodic top-up either
    // The bare "Load " prefix matches both the success and the failure lines, so this also rules
    // out loads that were tried and failed.
    EXPECT_FALSE(log.containsSubstring("Load "));
    // No flag was ever set, so the waterfall finds nothing to show even when asked directly.
    f.b->ShowWaterfallRewarded();
    EXPECT_FALSE(f.ads->showing());
}
