// Ad network A's manager against the local test-ad service: start-up, the
// show requests with and without a ready ad, the reloads, the app-open
// retries, the banner and the rewarded ad's grant.
#include "tests/game/ads/AdsFixture.h"

#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/state/Coins.h"

TEST(AdManager, StartsTheNetworkWithTheTestDeviceAndLoadsThreeAds) {
    eng::LogCapture log;
    AdsFixture f;
    EXPECT_EQ(f.ads->testA().testDevices(), (std::vector<std::string>{"SIMULATOR"}));
    EXPECT_TRUE(log.contains("Adapter: LocalTestAdapter is initialized."));
    EXPECT_EQ(log.count("Loading the interstitial ad."), 2);  // the interstitial and the loading one
    EXPECT_EQ(log.count("Loading the rewarded ad."), 1);
    EXPECT_FALSE(log.containsSubstring("app open"));
    EXPECT_TRUE(f.a->checkloadedinterstitial() && f.a->checkloadedinterstitialforloading());
    EXPECT_TRUE(f.a->IsInterstitalLoaded && f.a->IsRewardedLoaded && f.a->IsInterstitialLoadedforLoading);
}

TEST(AdManager, AnInterstitialThatIsNotReadyLoadsOneAndTheNextShowShowsIt) {
    AdsFixture f("a.latency=1");
    ASSERT_FALSE(f.a->checkloadedinterstitial());
    eng::LogCapture log;
    f.a->ShowInterstitialAd();
    EXPECT_TRUE(log.contains("Interstitial ad is not ready yet."));
    EXPECT_EQ(log.lines().front().level, eng::LogLevel::Error);
    EXPECT_TRUE(log.contains("Loading the interstitial ad."));
    f.runSeconds(1.1);
    EXPECT_FALSE(f.ads->showing());
    ASSERT_TRUE(f.a->checkloadedinterstitial());
    f.a->ShowInterstitialAd();
    EXPECT_TRUE(log.contains("Showing interstitial ad."));
    EXPECT_TRUE(f.ads->showing());
    EXPECT_EQ(f.ads->showingUnit(), f.a->Interstitialunitid);
    f.runSeconds(1.2);  // plays, closes itself, and the manager reloads the kind
    EXPECT_TRUE(log.contains("Interstitial ad full screen content closed."));
    EXPECT_EQ(log.count("Loading the interstitial ad."), 2);
}

TEST(AdManager, ThePeriodicReloadTopsUpEvery40SecondsAndTheLoadingAdOnlyWhenSwitchedOn) {
    for (bool loadingAd : {false, true}) {
        SCOPED_TRACE(loadingAd);
        AdsFixture f("a.fill=0");
        if (loadingAd) GameLoader::loadingadenable = "yes";
        eng::LogCapture log;
        f.a->StartCheckAds();
        f.runSeconds(39.9);
        EXPECT_EQ(log.count("Loading the interstitial ad."), 0);
        f.runSeconds(0.2);
        EXPECT_EQ(log.count("Loading the interstitial ad."), loadingAd ? 2 : 1);
        EXPECT_EQ(log.count("Loading the rewarded ad."), 1);
        f.runSeconds(40);
        EXPECT_EQ(log.count("Loading the rewarded ad."), 2);
        EXPECT_FALSE(log.containsSubstring("app open"));
    }
}

TEST(AdManager, AppOpenMakesAtMostThreeAttemptsOverTwoSeconds) {
    struct Case {
        const char* latency;
        bool shown;
    } cases[] = {{"a.test-a/app-open.latency=0.5", true}, {"a.test-a/app-open.latency=1.5", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latency);
        AdsFixture f(c.latency);
        eng::LogCapture log;
        f.a->ShowAppOpenAd();
        EXPECT_TRUE(log.contains("App open ad is not ready yet."));
        EXPECT_EQ(log.lines().front().level, eng::LogLevel::Info);
        f.runSeconds(0.95);
        EXPECT_FALSE(log.contains("Loading the app open ad."));
        f.runSeconds(0.1);
        EXPECT_TRUE(log.contains("Loading the app open ad."));
        f.runSeconds(1.0);
        EXPECT_EQ(f.ads->showing(), c.shown);
        EXPECT_FALSE(log.contains("Showing app open ad."));  // the last attempt says nothing
        f.runSeconds(3);
        EXPECT_EQ(log.count("Loading the app open ad."), c.shown ? 2 : 1);  // reloaded after its close
    }
}

TEST(AdManager, BannerViewsAtTheTop) {
    AdsFixture f;
    eng::LogCapture log;
    f.a->showBanner();  // a fresh manager creates and loads, and does not call show
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("Creating banner view"));
    EXPECT_TRUE(log.contains("Loading banner ad."));
    f.runSeconds(0.2);
    EXPECT_TRUE(f.ads->bannerShown('a'));
    auto* strip = eng::UiSystem::find(f.world, "TestAdBanners/BannerA");
    ASSERT_TRUE(strip);
    EXPECT_LT(strip->getComponent<eng::RectTransform>()->screenCenter().y, 100);
    f.a->HideBanner();
    EXPECT_TRUE(log.contains("hiding banner view."));
    EXPECT_FALSE(f.ads->bannerShown('a'));
    f.a->showBanner();
    EXPECT_TRUE(log.contains("Showing banner view."));
    EXPECT_TRUE(f.ads->bannerShown('a'));
    log.clear();
    f.a->CreateBannerView();  // while one exists: the old one goes first
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].text, "Creating banner view");
    EXPECT_EQ(log.lines()[1].text, "Destroying banner view.");
    EXPECT_FALSE(f.ads->bannerShown('a'));
    EXPECT_TRUE(f.a->hasBannerView());
}

TEST(AdManager, ARewardedAdGrantsOnlyWhenWatchedAndIsReloadedEitherWay) {
    for (bool watched : {true, false}) {
        SCOPED_TRACE(watched);
        AdsFixture f("", /*autoClose=*/false);
        f.a->from = "freereward";
        eng::LogCapture log;
        f.a->ShowRewardedAd();
        ASSERT_TRUE(f.ads->showing());
        f.runSeconds(watched ? 1.1 : 0.6);
        ASSERT_TRUE(f.ads->pressClose());
        f.runSeconds(0.05);
        EXPECT_EQ(f.prefs().getInt("TotalCash"), watched ? 150 : 0);
        EXPECT_TRUE(log.contains("Rewarded ad full screen content closed."));
        EXPECT_TRUE(log.contains("Loading the rewarded ad."));
        EXPECT_EQ(f.a->IsRewardedLoaded, !watched);  // only a dispatch clears the flag
        f.runSeconds(0.2);
        EXPECT_TRUE(f.a->IsRewardedLoaded);
    }
}

TEST(AdManager, RewardsNobodyAskedForAreIgnored) {
    AdsFixture f("", false);
    f.a->from = "freereward";
    eng::LogCapture log;
    f.a->OnUserEarnedReward({"reward", 1});  // no rewarded ad was shown
    EXPECT_EQ(f.prefs().getInt("TotalCash"), 0);
    EXPECT_TRUE(log.contains("AdManager: a reward arrived with no rewarded ad owing one; ignored"));
    f.a->ShowRewardedAd();
    f.runSeconds(1.1);
    f.ads->pressClose();
    f.runSeconds(0.05);
    f.a->OnUserEarnedReward({"reward", 1});  // a second reward for the same show
    EXPECT_EQ(f.prefs().getInt("TotalCash"), 150);
}

TEST(AdManager, LoadingAKindThatIsHeldDestroysTheHeldAdFirst) {
    AdsFixture f("a.latency=0.5");
    f.runSeconds(0.5);
    ASSERT_TRUE(f.a->checkloadedinterstitial());
    f.a->LoadInterstitialAd();
    EXPECT_FALSE(f.a->checkloadedinterstitial());  // even a ready ad goes
    f.a->LoadInterstitialAd();                     // two loads in flight: one ad is kept
    f.runSeconds(0.6);
    EXPECT_TRUE(f.a->checkloadedinterstitial());
    f.a->ShowInterstitialAd();
    EXPECT_TRUE(f.ads->showing());
}

TEST(AdManager, NoServiceMeansNoAdsAndOneLogLine) {
    RaceFixture f;
    eng::LogCapture log;
    auto& a = f.world.createObject("A").addComponent<AdManager>();
    f.step();
    EXPECT_TRUE(log.contains("AdManager: no ad network A service runs; no network A ads this run"));
    a.ShowRewardedAd();
    a.ShowInterstitialAd();
    a.showBanner();
    f.runSeconds(3);
    EXPECT_FALSE(a.checkloadedinterstitial());
}

// A load of a kind whose ad is on screen (a second request, the periodic
// check, anything) leaves that ad alone: it plays on, closes, and pays.
TEST(AdManager, ALoadNeverDestroysTheAdOnScreen) {
    AdsFixture f("", /*autoClose=*/false);
    f.a->from = "freereward";
    eng::LogCapture log;
    f.a->ShowRewardedAd();
    ASSERT_TRUE(f.ads->showing());
    f.a->LoadRewardedAd();
    f.runSeconds(0.3);  // the new one has loaded beside it
    EXPECT_TRUE(f.a->IsRewardedLoaded);
    f.runSeconds(0.8);
    ASSERT_TRUE(f.ads->pressClose());
    f.runSeconds(0.05);
    EXPECT_EQ(f.prefs().getInt("TotalCash"), 150);
    EXPECT_TRUE(log.contains("Rewarded ad full screen content closed."));
    // The ad loaded meanwhile is kept for the next request.
    EXPECT_EQ(log.count("Loading the rewarded ad."), 1);
    f.a->ShowRewardedAd();
    EXPECT_TRUE(f.ads->showing());
}

// The periodic check comes due while a rewarded video plays: it waits for
// the video to go instead of counting it as not ready (with the game
// running under the ad that would destroy it and lose its reward).
TEST(AdManager, ACheckDueWhileAnAdShowsWaitsForIt) {
    for (bool hold : {true, false}) {
        SCOPED_TRACE(hold ? "hold" : "run");
        AdsFixture f(hold ? "gameUnderAd=hold,a.length=3" : "gameUnderAd=run,a.length=3", /*autoClose=*/false);
        f.a->from = "freereward";
        f.a->StartCheckAds();
        f.runSeconds(39);
        eng::LogCapture log;
        f.a->ShowRewardedAd();
        ASSERT_TRUE(f.ads->showing());
        f.runSeconds(3.1);  // the check came due at 40 s, under the ad
        EXPECT_FALSE(log.contains("Loading the rewarded ad."));
        ASSERT_TRUE(f.ads->pressClose());
        f.runSeconds(0.05);
        EXPECT_EQ(f.prefs().getInt("TotalCash"), 150);
        f.runSeconds(0.3);
        EXPECT_TRUE(f.a->checkloadedinterstitial() && f.a->IsRewardedLoaded);
    }
}

// However often the configuration asks (once per menu visit), one loop runs.
TEST(AdManager, OnePeriodicCheckHoweverOftenItIsStarted) {
    AdsFixture f("a.fill=0");
    eng::LogCapture log;
    for (int visit = 0; visit < 3; ++visit) f.a->StartCheckAds();
    EXPECT_EQ(log.count("AdManager: the periodic ad check already runs"), 2);
    EXPECT_TRUE(f.a->checkingAds());
    f.runSeconds(40.1);
    EXPECT_EQ(log.count("Loading the rewarded ad."), 1);
    f.runSeconds(40);
    EXPECT_EQ(log.count("Loading the rewarded ad."), 2);
}
