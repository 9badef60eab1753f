// The local test-ad service: queued callbacks, outcomes from the settings,
// the full-screen ad that holds the world and takes the input, rewards only
// for ads played to their end, the skip button of network B, banners, and
// the settings' overrides.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ads/TestAdService.h"
#include "engine/ads/TestNetworks.h"
#include "engine/app/HeadlessWorld.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/script/ScriptDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/TestAdMode.h"

using namespace eng;

namespace {

// Counts the frames in which component hooks ran.
class Ticker : public ComponentT<Ticker> {
public:
    int updates = 0;
    void update() override { ++updates; }
};

// The waits in the tests are built around these times: initialisation answers after 0.1 s and a
// load after 0.2 s, the close button comes at 1 s and the ad ends at 2 s. Changing one of them
// means checking the waits that straddle it.
TestAdSettings quickSettings() {
    TestAdSettings s;
    for (TestAdNetwork* n : {&s.a, &s.b}) {
        n->initLatency = 0.1;
        n->defaults.latency = 0.2;
        n->defaults.length = 2;
        n->defaults.closeAfter = 1;
    }
    s.b.defaults.skipAfter = 0.5;
    s.b.units["Rewarded_X"]["kind"] = "rewarded";
    // One adapter is not ready, which lets a test see that initialisation still completes and
    // reports both.
    s.a.adapters = {{"One", AdapterState::Ready, ""}, {"Two", AdapterState::NotReady, ""}};
    return withTestAdMode(s);
}

// A headless world with the ad service and a frame counter. The members are built in declaration
// order, so h must stay ahead of ads, which refers to a system inside it. The fixed seed 7 makes
// runs repeatable. With autoClose false an ad stays up past its end until it is closed.
struct AdWorld {
    HeadlessWorld h{7};
    TestAdService& ads;
    Ticker* ticker;
    explicit AdWorld(TestAdSettings s = quickSettings(), bool autoClose = true)
        : ads(h.world.emplaceSystem<TestAdService>(h.world, std::move(s), autoClose)) {
        ticker = &h.world.createObject("Ticker").addComponent<Ticker>();
        h.run(1);
    }
    void seconds(double s) { h.runSeconds(s); }
};

// answered is kept apart from ad, so a failed load (answered, no ad) can be told from one that is
// still pending.
struct LoadResult {
    bool answered = false;
    FullScreenAdPtr ad;
    std::string error;
};

// The callback writes through a reference, so the LoadResult must outlive the load and must not
// move in memory. Storing the pointer keeps the ad alive for the test; a null error becomes an
// empty string.
AdLoadCallback record(LoadResult& r) {
    return [&r](FullScreenAdPtr ad, const AdError* e) {
        r.answered = true;
        r.ad = std::move(ad);
        r.error = e ? e->description() : "";
    };
}

// One object takes all three listener roles and writes into one list, so a test can check the
// order of calls across roles. The free-text messages are left out, so rewording them does not
// break the tests.
struct BListener : AdsInitializationListener, AdsLoadListener, AdsShowListener {
    std::vector<std::string> calls;
    void OnInitializationComplete() override { calls.push_back("init"); }
    void OnInitializationFailed(AdsInitializationError e, const std::string&) override {
        calls.push_back("initFailed " + std::string(name(e)));
    }
    void OnAdsAdLoaded(const std::string& p) override { calls.push_back("loaded " + p); }
    void OnAdsFailedToLoad(const std::string& p, AdsLoadError e, const std::string&) override {
        calls.push_back("loadFailed " + p + " " + std::string(name(e)));
    }
    void OnAdsShowFailure(const std::string& p, AdsShowError e, const std::string&) override {
        calls.push_back("showFailed " + p + " " + std::string(name(e)));
    }
    void OnAdsShowStart(const std::string& p) override { calls.push_back("start " + p); }
    void OnAdsShowClick(const std::string& p) override { calls.push_back("click " + p); }
    void OnAdsShowComplete(const std::string& p, AdsShowCompletionState s) override {
        calls.push_back("complete " + p + " " + std::string(name(s)));
    }
};

}  // namespace

TEST(TestAdService, LoadsAnswerAfterTheirLatencyOnTheMainLoopNeverInsideTheCall) {
    AdWorld w;
    std::vector<std::string> status;
    w.ads.networkA().initialize([&](const InitializationStatus& s) {
        for (auto& a : s.adapters) status.push_back(a.name);
    });
    LoadResult r;
    w.ads.networkA().loadRewarded("unit/r", AdRequest{}, record(r));
    EXPECT_FALSE(r.answered);  // never from inside the call
    EXPECT_TRUE(status.empty());
    // Lies between the two latencies: initialisation (0.1 s) has answered and the load (0.2 s) has
    // not. The further 0.1 s takes the clock past the load.
    w.seconds(0.15);
    EXPECT_EQ(status, (std::vector<std::string>{"One", "Two"}));
    EXPECT_FALSE(r.answered);
    w.seconds(0.1);
    ASSERT_TRUE(r.answered);
    ASSERT_TRUE(r.ad);
    EXPECT_TRUE(r.ad->canShowAd());
    EXPECT_EQ(r.ad->format(), FullScreenAd::Format::Rewarded);
}

TEST(TestAdService, OutcomesFollowTheSettingsAndFillDrawsRepeatWithTheSeed) {
    struct Case {
        const char* overrides;
        const char* error;  // "" = an ad
    } cases[] = {
        {"", ""},
        {"a.fill=0", "Code: 3, Domain: ads.test, Message: No fill."},
        {"a.loadError=network", "Code: 2"},
        {"a.unit/r.fill=0", "No fill."},
        {"a.unit/other.fill=0", ""},
        {"a.init=fail", "did not start"},
    };
    // Each case gets fresh settings and a fresh world, so no override leaks into the next. The
    // error is matched as a substring. The unit cases differ in whether the named unit is the one
    // loaded: only unit/r loses its ad. The failing start shows up in the load's error although
    // initialize is not called here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overrides);
        TestAdSettings s = quickSettings();
        EXPECT_TRUE(s.applyOverrides(c.overrides));
        AdWorld w(s);
        LoadResult r;
        w.ads.networkA().loadInterstitial("unit/r", AdRequest{}, record(r));
        w.seconds(0.3);
        ASSERT_TRUE(r.answered);
        if (*c.error) {
            EXPECT_FALSE(r.ad);
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        } else {
            EXPECT_TRUE(r.ad) << r.error;
        }
    }
    // Writes sixteen loads at a fill of 0.5 as a string of ones and zeros, one character per load,
    // so two runs can be compared draw by draw.
    auto fills = [] {
        TestAdSettings s = quickSettings();
        s.applyOverrides("a.fill=0.5");
        AdWorld w(s);
        std::string got;
        // Sized up front because the callbacks hold references to the elements; growing the vector
        // after a load had been requested would leave them dangling.
        std::vector<LoadResult> r(16);
        for (auto& one : r) w.ads.networkA().loadRewarded("u", AdRequest{}, record(one));
        w.seconds(0.3);
        for (auto& one : r) got += one.ad ? '1' : '0';
        return got;
    };
    const std::string first = fills();
    EXPECT_EQ(first, fills());  // the same seed draws the same fills
    // Both outcomes must occur, or a service that filled everything or nothing would pass the
    // repeat check too.
    EXPECT_NE(first.find('1'), std::string::npos);
    EXPECT_NE(first.find('0'), std::string::npos);
}

// The fill draws come from the service's own generator: a seeded game
// draws the same numbers whether ads load meanwhile or not.
TEST(TestAdService, FillDrawsLeaveTheGamesRandomGeneratorAlone) {
    // Both runs use the same settings and the same wait and differ only in the loads. A single
    // number taken from the world's generator by a load would shift the eight draws that follow
    // and make the lists differ.
    auto gameDraws = [](bool loadAds) {
        TestAdSettings s = quickSettings();
        s.applyOverrides("a.fill=0.5,b.fill=0.5");
        AdWorld w(s);
        std::vector<LoadResult> r(16);
        if (loadAds)
            for (auto& one : r) w.ads.networkA().loadRewarded("u", AdRequest{}, record(one));
        w.seconds(0.3);
        std::vector<int> draws;
        for (int i = 0; i < 8; ++i) draws.push_back(w.h.world.random().range(0, 1000000));
        return draws;
    };
    EXPECT_EQ(gameDraws(true), gameDraws(false));
}

// Both ways a shown ad covers the game: held (it stands still) or running
// on under the ad. Either way only the ad takes the pointer, the sound is
// silent and the time scale stays the game's.
TEST(TestAdService, AShownAdCoversTheGameHeldOrRunningAndTakesTheInputUntilItCloses) {
    for (bool hold : {true, false}) {
        SCOPED_TRACE(hold ? "hold" : "run");
        TestAdSettings s = quickSettings();
        s.holdGame = hold;
        AdWorld w(s, /*autoClose=*/false);
        World& world = w.h.world;
        // A game button under the ad.
        Canvas& canvas = Canvas::create(world, "Game");
        // Large enough to lie under the tap made further down, so a click count of 0 means the ad
        // took the tap, not that it missed the button.
        auto& rt = RectTransform::create(canvas.gameObject(), "Under", {}, {2000, 2000});
        rt.gameObject().addComponent<Image>();
        int clicks = 0;
        rt.gameObject().addComponent<Button>().addOnClick([&] { ++clicks; });
        LoadResult r;
        w.ads.networkA().loadInterstitial("i", AdRequest{}, record(r));
        w.seconds(0.3);
        ASSERT_TRUE(r.ad);
        std::vector<std::string> events;
        r.ad->OnAdFullScreenContentOpened = [&] { events.push_back("opened"); };
        r.ad->OnAdFullScreenContentClosed = [&] { events.push_back("closed"); };
        r.ad->show();
        EXPECT_FALSE(r.ad->canShowAd());
        // show() only queues the opening; the event arrives in a later frame.
        EXPECT_TRUE(events.empty());
        const int updates = w.ticker->updates;
        const double gameTime = world.time().time;
        // Set after show(), so the checks below can tell whether the ad overwrites the game's
        // scale. Half a second at 0.5 should add 0.25 s of game time when the game runs on and
        // none when it is held.
        world.time().timeScale = 0.5f;
        w.seconds(0.5);
        EXPECT_EQ(world.heldByOverlay(), hold);
        EXPECT_TRUE(world.coveredByOverlay());
        if (hold) {
            EXPECT_EQ(w.ticker->updates, updates);          // no game hook ran
            EXPECT_DOUBLE_EQ(world.time().time, gameTime);  // game time stood still
        } else {
            EXPECT_GE(w.ticker->updates, updates + 25);              // the game ran every frame
            EXPECT_NEAR(world.time().time, gameTime + 0.25, 0.02);   // at its own time scale
        }
        EXPECT_FLOAT_EQ(world.time().timeScale, 0.5f);  // the scale is the game's
        EXPECT_EQ(events, (std::vector<std::string>{"opened"}));
        // A tap on the game's button reaches the ad, not the button.
        Input& in = world.get<Input>();
        // Press and release fall in separate frames so that the UI sees a whole click.
        in.setMousePosition({100, 600});
        in.setMouseButton(0, true);
        w.h.run(1);
        in.setMouseButton(0, false);
        w.h.run(1);
        EXPECT_EQ(clicks, 0);
        // The ad has been up for little more than 0.5 s, short of the 1 s its close button needs.
        EXPECT_FALSE(w.ads.closable());
        std::string why;
        EXPECT_FALSE(w.ads.pressClose(&why));
        EXPECT_EQ(why, "the ad's close button is not up yet");
        // Brings the ad to about 1.1 s, past closeAfter but short of its 2 s length. It counts
        // unscaled time: at the game's scale of 0.5, or while held, it would not have reached 1 s.
        w.seconds(0.6);
        ASSERT_TRUE(w.ads.closable());
        EXPECT_TRUE(w.ads.pressClose());
        w.h.run(2);
        EXPECT_FALSE(world.coveredByOverlay());
        EXPECT_GT(w.ticker->updates, updates);
        EXPECT_EQ(events, (std::vector<std::string>{"opened", "closed"}));
        world.time().timeScale = 1;
    }
}

TEST(TestAdService, ARewardedAdEarnsOnlyWhenPlayedToItsEnd) {
    for (bool watchAll : {false, true}) {
        SCOPED_TRACE(watchAll);
        AdWorld w(quickSettings(), false);
        LoadResult r;
        w.ads.networkA().loadRewarded("r", AdRequest{}, record(r));
        w.seconds(0.3);
        ASSERT_TRUE(r.ad);
        std::vector<std::string> events;
        r.ad->OnAdFullScreenContentClosed = [&] { events.push_back("closed"); };
        r.ad->show([&](const AdReward&) { events.push_back("reward"); });
        // Both waits pass the 1 s at which the close button appears, but only 2.1 s passes the
        // ad's 2 s length. So the close works in both runs and the reward comes in one, ahead of
        // the closed event.
        w.seconds(watchAll ? 2.1 : 1.2);
        ASSERT_TRUE(w.ads.pressClose());
        w.h.run(2);
        const std::vector<std::string> want =
            watchAll ? std::vector<std::string>{"reward", "closed"} : std::vector<std::string>{"closed"};
        EXPECT_EQ(events, want);
        // A second show of the same ad fails to open.
        std::string failed;
        r.ad->OnAdFullScreenContentFailed = [&](const AdError& e) { failed = e.message; };
        r.ad->show();
        w.h.run(1);
        EXPECT_EQ(failed, "The ad has already been shown.");
    }
}

TEST(TestAdService, NetworkBPlacementsLoadShowSkipAndComplete) {
    AdWorld w;
    BListener l;
    AdNetworkB& b = w.ads.networkB();
    // Fails without starting a load, so the same placement has to be loaded again once
    // initialisation has answered.
    b.load("Interstitial_X", &l);  // before initialisation
    b.initialize("game", false, &l);
    w.seconds(0.15);
    b.load("Interstitial_X", &l);
    b.load("Rewarded_X", &l);
    // Never loaded, so the refusal is not held back by a load latency and lands in the list ahead
    // of the two loads requested before it.
    b.show("Nothing", &l);
    w.seconds(0.3);
    b.show("Interstitial_X", &l);
    // Past skipAfter (0.5 s) and short of closeAfter (1 s), so the skip button alone can end the
    // ad here.
    w.seconds(0.6);
    ASSERT_TRUE(w.ads.skippable());
    EXPECT_TRUE(w.ads.pressSkip());
    w.h.run(1);
    b.show("Rewarded_X", &l);
    w.seconds(2.1);  // headless: closes itself at its end
    b.show("Rewarded_X", &l);  // shown once: no longer loaded
    w.h.run(2);
    EXPECT_EQ(l.calls, (std::vector<std::string>{
                           "loadFailed Interstitial_X INITIALIZE_FAILED", "init", "showFailed Nothing NOT_READY",
                           "loaded Interstitial_X", "loaded Rewarded_X", "start Interstitial_X",
                           "complete Interstitial_X SKIPPED", "start Rewarded_X", "complete Rewarded_X COMPLETED",
                           "showFailed Rewarded_X NOT_READY"}));
    // A listener that goes away gets nothing more.
    b.load("Interstitial_X", &l);
    // The load is still pending at this point. Without the forget its answer would arrive after
    // 0.2 s as an eleventh entry, and a listener already destroyed would be called.
    b.forget(&l);
    w.seconds(0.5);
    EXPECT_EQ(l.calls.size(), 10u) << l.calls.back();
}

TEST(TestAdService, NetworkBInitialisationCanFail) {
    TestAdSettings s = quickSettings();
    ASSERT_TRUE(s.applyOverrides("b.init=fail"));
    AdWorld w(s);
    BListener l;
    w.ads.networkB().initialize("game", false, &l);
    w.seconds(0.2);
    // The whole list is compared, so a failure reported twice or followed by a completion call
    // would also be caught.
    EXPECT_EQ(l.calls, (std::vector<std::string>{"initFailed INTERNAL_ERROR"}));
    EXPECT_FALSE(w.ads.networkB().isInitialized());
}

TEST(TestAdService, BannersSitTopForNetworkAAndBottomForNetworkB) {
    AdWorld w;
    auto view = w.ads.networkA().createBannerView("banner", BannerSize::Standard, BannerAnchor::Top);
    view->loadAd(AdRequest{});
    // Like a full-screen ad, the banner appears only after the load latency of 0.2 s.
    EXPECT_FALSE(w.ads.bannerShown('a'));
    w.seconds(0.3);
    EXPECT_TRUE(w.ads.bannerShown('a'));
    auto* strip = UiSystem::find(w.h.world, "TestAdBanners/BannerA");
    ASSERT_TRUE(strip);
    EXPECT_TRUE(strip->activeInHierarchy());
    auto* rt = strip->getComponent<RectTransform>();
    EXPECT_LT(rt->screenCenter().y, 100);  // at the top of a 720 px window
    // Hiding switches the strip off but keeps the object, so the pointer found above stays usable.
    view->hide();
    w.h.run(1);
    EXPECT_FALSE(strip->activeInHierarchy());
    BListener l;
    w.ads.networkB().initialize("game", false, &l);
    w.seconds(0.2);
    w.ads.networkB().showBanner("Banner_B");
    w.seconds(0.3);
    auto* stripB = UiSystem::find(w.h.world, "TestAdBanners/BannerB");
    ASSERT_TRUE(stripB && stripB->activeInHierarchy());
    // The bottom 100 px of the 720 px window, mirroring the check for network A.
    EXPECT_GT(stripB->getComponent<RectTransform>()->screenCenter().y, 620);
    EXPECT_NEAR(stripB->getComponent<RectTransform>()->screenCenter().x, 640, 1);
}

TEST(TestAdSettings, OverridesAreCheckedAndNetworkWideValuesBeatTheUnits) {
    TestAdSettings s;
    ASSERT_TRUE(s.parse(R"({"networkA": {"fill": 0.8, "units": {"u1": {"fill": 1, "length": 9}}},
                             "networkB": {"init": "fail"}})",
                        "test"));
    // Within the file a unit's own fill beats the network's 0.8; a unit that is not listed falls
    // back to the network's value.
    EXPECT_DOUBLE_EQ(s.a.unit("u1").fill, 1);
    EXPECT_DOUBLE_EQ(s.a.unit("other").fill, 0.8);
    EXPECT_TRUE(s.b.initFails);
    // Commas separate the settings, so the adapters inside one setting are split by semicolons. A
    // value given without a unit is also forced onto the listed units, which is how u1's fill goes
    // from 1 to 0.
    EXPECT_TRUE(s.applyOverrides("a.fill=0,a.latency=2,b.init=ok,a.adapters=X:ready;Y:notready"));
    EXPECT_DOUBLE_EQ(s.a.unit("u1").fill, 0);      // the command line wins over the file's unit
    EXPECT_DOUBLE_EQ(s.a.unit("u1").length, 9);    // fields not given stay
    EXPECT_DOUBLE_EQ(s.a.unit("u1").latency, 2);
    EXPECT_FALSE(s.b.initFails);
    ASSERT_EQ(s.a.adapters.size(), 2u);
    EXPECT_EQ(s.a.adapters[1].state, AdapterState::NotReady);
    LogCapture log;
    // In turn: a fill above 1, an unknown network, an unknown field, a missing value, a negative
    // length and an unknown word.
    for (const char* bad : {"a.fill=2", "c.fill=1", "a.nosuch=1", "fill", "a.length=-1", "b.init=maybe"})
        EXPECT_FALSE(s.applyOverrides(bad)) << bad;
    EXPECT_TRUE(log.contains("--ads: 'a.fill=2' is not a valid test-ad setting; ignored"));
    // Still the 0 from the accepted override above, so the rejected a.fill=2 changed nothing.
    EXPECT_DOUBLE_EQ(s.a.defaults.fill, 0);
}

TEST(TestAdService, ScriptsPressTheAdsButtons) {
    AdWorld w(quickSettings(), false);
    LoadResult r;
    w.ads.networkA().loadInterstitial("i", AdRequest{}, record(r));
    w.seconds(0.3);
    ASSERT_TRUE(r.ad);
    auto& driver = w.h.world.emplaceSystem<ScriptDriver>();
    // Keeps the end of the script from ending the run, which goes on to 2 s.
    driver.quitWhenDone = false;
    // Three presses around the ad's life: at 0.1 s the close button is not up, at 1.5 s it is, and
    // at 1.6 s the ad has gone. A failed press is logged with its script line and the script
    // carries on. Because autoClose is off, the second press is what closes the ad.
    ASSERT_TRUE(driver.loadText("at 0.1 ad close\nat 1.5 ad close\nat 1.6 ad close"));
    r.ad->show();
    LogCapture log;
    w.seconds(2);
    EXPECT_TRUE(log.containsSubstring("line 1: ad close failed: the ad's close button is not up yet"));
    EXPECT_FALSE(log.containsSubstring("line 2: ad close failed"));
    EXPECT_TRUE(log.containsSubstring("line 3: ad close failed: no ad is showing"));
    EXPECT_FALSE(w.ads.showing());
}
