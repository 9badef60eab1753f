// The consent flow against the local consent back-end: the form is loaded
// and shown only while consent is required, shown again after a dismissal
// that leaves it required, and every failing step ends the flow with one
// error line.
#include <gtest/gtest.h>

#include "engine/ads/TestAdService.h"
#include "engine/ads/TestConsentService.h"
#include "engine/app/HeadlessWorld.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "game/services/GDPRScript.h"

namespace {

// A headless world with the ad service, the consent service and one GDPRScript. The settings are
// fixed at construction, so a test must finish changing them before it builds the fixture.
struct ConsentFixture {
    explicit ConsentFixture(eng::TestConsentSettings s) {
        eng::World::resetStatics();
        auto& ads = h.world.emplaceSystem<eng::TestAdService>(h.world, eng::TestAdSettings{}, true);
        auto service = std::make_unique<eng::TestConsentService>(h.world, ads, std::move(s));
        // The pointer is taken before the move, because the ad service owns the consent service
        // from the next line on and the local unique_ptr is then null.
        consent = service.get();
        ads.setConsentService(std::move(service));
        h.world.createObject("GDPRScript").addComponent<GDPRScript>();
        h.run(1);
    }
    ~ConsentFixture() { eng::World::resetStatics(); }
    // False means no form is up, the form's card has no child of that name, or the click was not
    // accepted. The form must have a "Card" and the named child a Button, as neither is checked.
    bool press(const char* name) {
        eng::GameObject* form = consent->formOnScreen();
        if (!form) return false;
        eng::Transform* b = form->transform().find("Card")->find(name);
        return b && b->gameObject().getComponent<eng::Button>()->click();
    }
    // Counts lines at Error level only, so warnings and plain messages do not disturb the expected
    // numbers. A capture made before the fixture also covers what the set-up logs.
    int errors(const eng::LogCapture& log) const {
        int n = 0;
        for (const auto& l : log.lines()) n += l.level == eng::LogLevel::Error;
        return n;
    }
    eng::HeadlessWorld h;
    eng::TestConsentService* consent = nullptr;
};

eng::TestConsentSettings region(eng::ConsentRegion r) {
    eng::TestConsentSettings s;
    s.region = r;
    s.privacyPolicyUrl = "https://truckduel.test/privacy";
    return s;
}

}  // namespace

TEST(ConsentFlow, NotRequiredLoadsTheFormWithoutShowingIt) {
    eng::LogCapture log;
    ConsentFixture f(region(eng::ConsentRegion::NotRequired));
    ASSERT_NE(GDPRScript::gdpr, nullptr);
    GDPRScript::gdpr->showConsentform();
    f.h.run(5);
    EXPECT_TRUE(GDPRScript::gdpr->hasForm());
    // hasForm() and formsShown() are separate facts: here the form is held, yet the count stays at
    // 0.
    EXPECT_EQ(f.consent->formsShown(), 0);
    EXPECT_EQ(f.errors(log), 0);
}

TEST(ConsentFlow, RequiredShowsTheFormAgainUntilAnsweredAndKeepsTheAnswer) {
    ConsentFixture f(region(eng::ConsentRegion::Required));
    GDPRScript::gdpr->showConsentform();
    f.h.run(5);
    ASSERT_NE(f.consent->formOnScreen(), nullptr);
    EXPECT_EQ(f.consent->consentStatus(), eng::ConsentStatus::Required);
    EXPECT_TRUE(f.press("PrivacyPolicy"));  // the link opens the page and leaves the form up
    EXPECT_EQ(f.h.app.openedURLs().back(), "https://truckduel.test/privacy");
    EXPECT_NE(f.consent->formOnScreen(), nullptr);

    EXPECT_TRUE(f.press("Close"));  // dismissed without an answer: still required, so shown again
    f.h.run(6);
    EXPECT_EQ(f.consent->formsShown(), 2);
    EXPECT_TRUE(f.press("DoNotConsent"));
    f.h.run(5);
    EXPECT_EQ(f.consent->formOnScreen(), nullptr);
    EXPECT_EQ(f.consent->formsShown(), 2);
    // Obtained means that an answer was given, not that it was yes: a refusal ends here too, and
    // only the stored "declined" tells the two apart.
    EXPECT_EQ(f.consent->consentStatus(), eng::ConsentStatus::Obtained);
    EXPECT_EQ(f.h.prefs.getString("ConsentAnswer"), "declined");

    // The next run remembers the answer: no form.
    GDPRScript::gdpr->showConsentform();
    // This is a second call in the same world, so the count of 2 from before must stand.
    f.h.run(5);
    EXPECT_EQ(f.consent->formsShown(), 2);
}

TEST(ConsentFlow, EachFailingStepEndsTheFlowWithOneErrorLine) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*set)(eng::TestConsentSettings&);
        int errors;
        bool loaded;
    };
    // A form that is not available is the quiet case, with 0 errors. Only the show error expects a
    // loaded form, since loading has succeeded by the time showing fails.
    const Case cases[] = {
        {"no form", [](eng::TestConsentSettings& s) { s.formAvailable = false; }, 0, false},
        {"update error", [](eng::TestConsentSettings& s) { s.updateError = true; }, 1, false},
        {"load error", [](eng::TestConsentSettings& s) { s.loadError = true; }, 1, false},
        {"show error", [](eng::TestConsentSettings& s) { s.showError = true; }, 1, true},
    };
    for (const Case& c : cases) {
        // Fresh settings for each case, so that one case's failure switch does not carry over into
        // the next.
        eng::TestConsentSettings s = region(eng::ConsentRegion::Required);
        c.set(s);
        eng::LogCapture log;
        ConsentFixture f(s);
        GDPRScript::gdpr->showConsentform();
        f.h.run(8);
        EXPECT_EQ(f.errors(log), c.errors) << c.what;
        EXPECT_EQ(GDPRScript::gdpr->hasForm(), c.loaded) << c.what;
        EXPECT_EQ(f.consent->formOnScreen(), nullptr) << c.what;
    }
}
