// The reward dispatch on the live scene's controller, and the network
// choice of the requests.
#include "tests/game/ads/AdsFixture.h"

#include <limits>

#include "engine/core/Log.h"
#include "game/ads/AdPlacement.h"
#include "game/ads/RewardDispatch.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/game/garage/GarageFixture.h"

TEST(RewardDispatch, RaceGrants) {
    RaceFixture f;
    f.prefs().setInt("SelectedLevel", f.levels - 1);  // the last level
    f.begin();
    const int builds = f.builds;
    EXPECT_TRUE(RewardDispatch::run(f.world, "skiplevel", "test"));
    f.step();
    EXPECT_EQ(f.prefs().getInt("SelectedLevel"), 0);  // wraps to the first
    EXPECT_EQ(f.builds, builds + 1);                 // and the race scene loaded anew

    f.prefs().setInt("SelectedLevel", 4);
    EXPECT_TRUE(RewardDispatch::run(f.world, "retry", "test"));
    f.step();
    EXPECT_EQ(f.prefs().getInt("SelectedLevel"), 4);
    EXPECT_EQ(f.builds, builds + 2);

    EXPECT_TRUE(RewardDispatch::run(f.world, "doublereward", "test"));
    EXPECT_TRUE(RewardDispatch::run(f.world, "doublereward", "test"));
    EXPECT_EQ(f.prefs().getInt("TotalCash"), 300);

    f.gcs->fuel = 3.5f;
    EXPECT_TRUE(RewardDispatch::run(f.world, "fuel", "test"));
    EXPECT_FLOAT_EQ(f.gcs->fuel, 100);
    EXPECT_EQ(f.prefs().getFloat("Car0fuelupgrade"), 0.0f);  // no garage state touched
}

TEST(RewardDispatch, KeysThatMatchNothingGrantNothingAndCoinsNeverWrap) {
    RaceFixture f;
    f.begin();
    eng::LogCapture log;
    for (const char* key : {"", "Fuel", "fuel ", "doubleReward", "none"}) EXPECT_FALSE(RewardDispatch::run(f.world, key, "test"));
    EXPECT_EQ(f.prefs().getInt("TotalCash"), 0);
    f.prefs().setInt("TotalCash", std::numeric_limits<int32_t>::max() - 10);
    EXPECT_TRUE(RewardDispatch::run(f.world, "freereward", "test"));
    EXPECT_EQ(f.prefs().getInt("TotalCash"), std::numeric_limits<int32_t>::max());
}

TEST(RewardDispatch, AGrantForTheOtherSceneIsDropped) {
    RaceFixture f;
    f.begin();
    eng::LogCapture log;
    EXPECT_FALSE(RewardDispatch::run(f.world, "wheelradiusupgrade", "AdManager"));
    EXPECT_TRUE(log.contains("AdManager: reward \"wheelradiusupgrade\" arrived outside the garage; dropped"));
    f.world.loadScene(RaceFixture::kMenuScene);
    f.step();
    EXPECT_FALSE(RewardDispatch::run(f.world, "fuel", "sornaadsScript"));
    EXPECT_TRUE(log.contains("sornaadsScript: reward \"fuel\" arrived outside a race; dropped"));
    EXPECT_TRUE(RewardDispatch::run(f.world, "freereward", "test"));  // coins work anywhere
    EXPECT_EQ(f.prefs().getInt("TotalCash"), 150);
}

TEST(RewardDispatch, ARaceGrantDuringASceneLoadIsDropped) {
    RaceFixture f;
    f.begin();
    eng::LogCapture log;
    // As a callback handled in the frame the player pressed continue.
    struct Late : eng::ComponentT<Late> {
        bool ran = false, fuel = false, coins = false;
        void update() override {
            if (ran) return;
            ran = true;
            world().loadScene(1);
            fuel = RewardDispatch::run(world(), "fuel", "AdManager");
            coins = RewardDispatch::run(world(), "doublereward", "AdManager");
        }
    };
    eng::GameObject& lateObject = f.world.createObject("Late");
    lateObject.dontDestroyOnLoad();  // outlives the load it asks for
    auto& late = lateObject.addComponent<Late>();
    f.step();
    EXPECT_FALSE(late.fuel);
    EXPECT_TRUE(late.coins);
    EXPECT_TRUE(log.contains("AdManager: reward \"fuel\" arrived while a scene loads; dropped"));
}

TEST(RewardDispatch, GarageGrantsActOnTheGaragesTruck) {
    GarageFixture f;
    f.beginFromRace();
    const float before = f.prefs().getFloat("Car0wheelradius");
    EXPECT_TRUE(RewardDispatch::run(f.world, "wheelradiusupgrade", "test"));
    EXPECT_NEAR(f.prefs().getFloat("Car0wheelradius"), before + 0.1f, 1e-5);
    EXPECT_FALSE(RewardDispatch::run(f.world, "retry", "test"));  // a race grant in the menu
}

TEST(AdPlacement, OnlyTheExactYesChoosesNetworkB) {
    struct Case {
        std::optional<std::string> value;
        bool b;
    } cases[] = {{std::nullopt, false}, {"", false}, {"Yes", false}, {"YES", false}, {"yes ", false}, {"yes", true}};
    for (const Case& c : cases) {
        AdsFixture f("", false);
        GameLoader::onlysornaads = c.value;
        f.a->from.clear();
        AdPlacement::requestRewarded("freereward");
        EXPECT_EQ(f.a->from, "freereward");
        EXPECT_EQ(f.b->from, "freereward");
        EXPECT_EQ(f.ads->showingNetwork(), c.b ? 'b' : 'a') << (c.value ? *c.value : "unset");
    }
}

TEST(AdPlacement, ARequestNeedsBothManagers) {
    RaceFixture f;
    auto& a = f.world.createObject("A").addComponent<AdManager>();
    f.step();
    eng::LogCapture log;
    AdPlacement::requestRewarded("fuel");
    EXPECT_TRUE(a.from.empty());
    EXPECT_TRUE(log.contains("Rewarded video skipped: the ad managers are not running"));
    EXPECT_FALSE(log.contains("Loading the rewarded ad."));
}

// Two presses of a video button in one frame (a quick double tap, or two
// script clicks): one video is asked for and one reward paid, on either
// network; a second button pressed while the video plays changes nothing.
TEST(AdPlacement, AVideoButtonPressedTwiceInOneFrameAsksOnceAndPaysOnce) {
    for (bool networkB : {false, true}) {
        SCOPED_TRACE(networkB ? "network B" : "network A");
        AdsFixture f;
        if (networkB) GameLoader::onlysornaads = "yes";
        eng::Canvas& canvas = eng::Canvas::create(f.world, "Menu");
        auto& rt = eng::RectTransform::create(canvas.gameObject(), "FreeReward", {}, {200, 80});
        rt.gameObject().addComponent<eng::Image>();
        auto& button = rt.gameObject().addComponent<eng::Button>();
        button.addOnClick([] { AdPlacement::requestRewarded("freereward"); });
        f.step();
        eng::LogCapture log;
        ASSERT_TRUE(button.click());
        EXPECT_TRUE(button.click());  // the same frame: no ad covers the button yet
        AdPlacement::requestRewarded("doublereward");
        EXPECT_EQ(f.a->from, "freereward");
        EXPECT_EQ(log.count("Rewarded video already under way; \"freereward\" is not asked for"), 1);
        f.runSeconds(1.5);  // the video plays to its end, closes itself, the next one loads
        int shown = 0;
        for (const auto& line : log.lines()) shown += line.text.starts_with("test ads: showing network");
        EXPECT_EQ(shown, 1);
        EXPECT_FALSE(log.containsSubstring("OnSornaAdsShowFailure"));
        EXPECT_EQ(f.prefs().getInt("TotalCash"), 150);
        AdPlacement::requestRewarded("freereward");  // the next press asks again
        f.runSeconds(1.5);
        EXPECT_EQ(f.prefs().getInt("TotalCash"), 300);
    }
}
