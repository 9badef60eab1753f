// The consent answer counts: no ad of either network loads before the
// consent flow has had its say, both networks are then asked for
// non-personalised ads unless consent is not required or was given (the
// test ad shows and logs which), and "Do not consent" turns the analytics
// collection off.
#include <gtest/gtest.h>

#include "engine/ads/ConsentFormText.h"
#include "engine/ads/TestConsentService.h"
#include "engine/core/Log.h"
#include "engine/services/AnalyticsService.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/services/GDPRScript.h"
#include "tests/game/ads/AdsFixture.h"

namespace {

struct ConsentAdsFixture {
    eng::HeadlessWorld h;
    eng::TestAdService& ads;
    eng::TestConsentService* consent = nullptr;
    AdManager* a = nullptr;
    sornaadsScript* b = nullptr;

    explicit ConsentAdsFixture(eng::TestConsentSettings s)
        : ads((eng::World::resetStatics(), GameLoader::resetStatics(),
               h.world.emplaceSystem<eng::TestAdService>(h.world, quickAdSettings(), true))) {
        auto service = std::make_unique<eng::TestConsentService>(h.world, ads, std::move(s));
        consent = service.get();
        ads.setConsentService(std::move(service));
        eng::GameObject& o = h.world.createObject("Loader");
        o.addComponent<GDPRScript>();
        a = &o.addComponent<AdManager>();
        b = &o.addComponent<sornaadsScript>();
        h.run(1);
    }
    ~ConsentAdsFixture() {
        GameLoader::resetStatics();
        eng::World::resetStatics();
    }
    bool press(const char* name) {
        eng::GameObject* form = consent->formOnScreen();
        eng::Transform* button = form ? form->transform().find("Card")->find(name) : nullptr;
        return button && button->gameObject().getComponent<eng::Button>()->click();
    }
    // Shows a rewarded video of network A, then of network B: whether each asked for non-personalised ads.
    std::pair<bool, bool> nonPersonalisedVideos() {
        a->ShowRewardedAd();
        const bool aNpa = ads.presentation() && ads.presentation()->nonPersonalized;
        h.runSeconds(1.2);
        b->ShowWaterfallRewarded();
        const bool bNpa = ads.presentation() && ads.presentation()->nonPersonalized;
        h.runSeconds(1.2);
        return {aNpa, bNpa};
    }
};

eng::TestConsentSettings consentIn(eng::ConsentRegion r, bool updateError = false) {
    eng::TestConsentSettings s;
    s.region = r;
    s.updateError = updateError;
    return s;
}

}  // namespace

TEST(ConsentCounts, NoAdLoadsBeforeTheAnswerAndTheAnswerReachesBothNetworksAndAnalytics) {
    struct Case {
        const char* what;
        eng::ConsentRegion region;
        const char* press;  // "" answers nothing
        bool updateError;
        bool nonPersonalised;
        bool analytics;
    } cases[] = {
        {"not required", eng::ConsentRegion::NotRequired, "", false, false, true},
        {"consent", eng::ConsentRegion::Required, "Consent", false, false, true},
        {"do not consent", eng::ConsentRegion::Required, "DoNotConsent", false, true, false},
        {"the update fails", eng::ConsentRegion::Required, "", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::LogCapture log;
        ConsentAdsFixture f(consentIn(c.region, c.updateError));
        f.h.runSeconds(5);  // both networks started long ago; the flow ran at 2 s
        if (*c.press) {
            ASSERT_NE(f.consent->formOnScreen(), nullptr);
            EXPECT_EQ(f.ads.loadsInFlight(), 0);
            EXPECT_FALSE(log.containsSubstring("Loading the"));
            EXPECT_FALSE(log.containsSubstring("Load Success"));
            ASSERT_TRUE(f.press(c.press));
        }
        f.h.runSeconds(0.5);
        EXPECT_TRUE(GDPRScript::gdpr->settled());
        EXPECT_TRUE(f.a->checkloadedinterstitial());
        EXPECT_TRUE(f.b->IsRewardedLoaded_highest);
        EXPECT_EQ(f.nonPersonalisedVideos(), std::make_pair(c.nonPersonalised, c.nonPersonalised));
        EXPECT_TRUE(log.containsSubstring(c.nonPersonalised ? "for 1.000000 s, non-personalised"
                                                            : "for 1.000000 s, personalised"));
        auto& analytics = f.h.world.get<eng::AnalyticsService>();
        EXPECT_EQ(analytics.collectionEnabled(), c.analytics);
        analytics.logEvent("Level 1", "Level Success", 1);
        EXPECT_EQ(analytics.eventsWritten(), c.analytics ? 1u : 0u);
    }
}

// Closing the form without an answer keeps every ad back; the form says
// what each answer does, in the words of ConsentFormText.
TEST(ConsentCounts, WithoutAnAnswerNoAdLoadsAndTheFormSaysWhatEachAnswerDoes) {
    eng::LogCapture log;
    ConsentAdsFixture f(consentIn(eng::ConsentRegion::Required));
    f.h.runSeconds(3);
    ASSERT_TRUE(f.press("Close"));
    f.h.runSeconds(3);
    ASSERT_NE(f.consent->formOnScreen(), nullptr);  // back again
    EXPECT_FALSE(GDPRScript::gdpr->settled());
    EXPECT_EQ(f.ads.loadsInFlight(), 0);
    f.a->ShowRewardedAd();  // a video button meanwhile asks for nothing yet
    f.h.runSeconds(1);
    EXPECT_FALSE(f.ads.showing());
    EXPECT_FALSE(log.containsSubstring("Loading the"));
    const eng::ConsentFormText words;
    std::vector<eng::Text*> texts;
    f.consent->formOnScreen()->getComponentsInChildren(texts, true);
    bool bodyShown = false;
    for (eng::Text* t : texts) bodyShown |= t->text() == words.body;
    EXPECT_TRUE(bodyShown);
    ASSERT_TRUE(f.press("Consent"));
    f.h.runSeconds(0.5);
    EXPECT_TRUE(f.a->IsRewardedLoaded);  // the video asked for meanwhile has loaded
}
