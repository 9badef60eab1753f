// The popups' close delay and the results' loading-ad overlay.
#include "tests/game/ads/AdsFixture.h"

#include "engine/core/Log.h"
#include "game/ads/Banneradshow.h"
#include "game/ads/LoadingAd.h"
#include "game/ads/popupclose.h"

namespace {
struct Popup {
    eng::GameObject* popup;
    eng::GameObject* close;
};
Popup makePopup(eng::World& w) {
    eng::GameObject& p = w.createObject("Popup");
    eng::GameObject& c = w.createObject("Close");
    c.transform().setParent(&p.transform());
    p.addComponent<popupclose>().closebtn = &c;
    w.flushPending();  // woken with its scene, as the builders' popups are
    p.setActive(false);
    return {&p, &c};
}
}  // namespace

TEST(popupclose, TheCloseButtonWaitsTheDelayAfterEachOpening) {
    struct Case {
        std::optional<std::string> delay;
        int seconds;
        double hiddenFor;  // s the button stays hidden after opening; 0 = shown at once
    } cases[] = {{std::nullopt, 5, 0}, {"Yes", 5, 0}, {"yes", 5, 5}, {"yes", 0, 1.0 / 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        RaceFixture f;
        f.begin();
        GameLoader::popupclosedelay = c.delay;
        GameLoader::popupclosetime = c.seconds;
        Popup p = makePopup(f.world);
        p.popup->setActive(true);
        EXPECT_EQ(p.close->activeSelf(), c.hiddenFor == 0);
        if (c.seconds == 0 && c.hiddenFor > 0) {
            f.step();  // a delay of 0 shows it on the next frame
            EXPECT_TRUE(p.close->activeSelf());
        } else if (c.hiddenFor > 0) {
            f.runSeconds(c.hiddenFor - 0.05);
            EXPECT_FALSE(p.close->activeSelf());
            f.runSeconds(0.1);
            EXPECT_TRUE(p.close->activeSelf());
        }
        GameLoader::resetStatics();
    }
}

TEST(popupclose, ReopeningWithinTheDelayStartsItAgainAndAPausedGameStillGetsItsButton) {
    RaceFixture f;
    f.begin();
    GameLoader::popupclosedelay = "yes";
    GameLoader::popupclosetime = 5;
    Popup p = makePopup(f.world);
    p.popup->setActive(true);
    f.runSeconds(3);
    p.popup->setActive(false);
    p.popup->setActive(true);
    f.runSeconds(4);
    EXPECT_FALSE(p.close->activeSelf());  // 7 s since the first opening, 4 since the second
    f.runSeconds(1.1);
    EXPECT_TRUE(p.close->activeSelf());
    // The wreck screen stops game time; its button still comes.
    p.popup->setActive(false);
    f.world.time().timeScale = 0;
    p.popup->setActive(true);
    f.runSeconds(5.1);
    EXPECT_TRUE(p.close->activeSelf());
    f.world.time().timeScale = 1;
    GameLoader::resetStatics();
}

TEST(LoadingAd, TheOverlayAsksTheChosenNetworkHalfASecondInAndGoes) {
    for (std::optional<std::string> network : {std::optional<std::string>{}, std::optional<std::string>{"yes"}}) {
        AdsFixture f("b.fill=0");
        f.begin();
        GameLoader::onlysornaads = network;
        ASSERT_TRUE(f.gcs->LoadingAd);
        f.gcs->LoadingAd->addComponent<LoadingAd>();  // as the race scene's overlay carries it
        f.gcs->LoadingAd->setActive(true);
        f.runSeconds(0.45);
        EXPECT_FALSE(f.ads->showing());
        f.runSeconds(0.1);
        // Network B holds no interstitial: the overlay shows and no ad follows.
        EXPECT_EQ(f.ads->showingNetwork(), network ? 0 : 'a');
        EXPECT_FALSE(f.gcs->LoadingAd->activeSelf()) << "no overlay left to show once the ad has closed";
    }
}

// The marker sits on screens that come and go: whatever banners are up
// (or not), showing and hiding its screen shows, hides and loads none.
TEST(Banneradshow, ShowingAndHidingItsScreenLeavesTheBannersAsTheyAre) {
    for (bool bannersUp : {false, true}) {
        SCOPED_TRACE(bannersUp ? "banners up" : "no banners");
        AdsFixture f;
        if (bannersUp) {
            f.a->showBanner();
            f.b->ToggleBanner();
            f.runSeconds(0.3);
        }
        ASSERT_EQ(f.ads->bannerShown('a'), bannersUp);
        ASSERT_EQ(f.ads->bannerShown('b'), bannersUp);
        eng::GameObject& screen = f.world.createObject("Screen");
        screen.setActive(false);
        screen.addComponent<Banneradshow>();
        eng::LogCapture log;
        const int loads = f.ads->loadsInFlight();
        for (bool on : {true, false, true}) {
            screen.setActive(on);
            f.runSeconds(0.3);
            EXPECT_EQ(f.ads->bannerShown('a'), bannersUp);
            EXPECT_EQ(f.ads->bannerShown('b'), bannersUp);
            EXPECT_EQ(f.ads->loadsInFlight(), loads);
        }
        EXPECT_TRUE(log.lines().empty());
    }
}
