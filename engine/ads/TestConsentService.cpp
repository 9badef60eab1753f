/*
 * Plays the consent flow against the preference store and a modal card. A successful update() must
 * be delivered before loadForm() can yield a form; showing the form puts up the card, and a button
 * press stores the answer, removes the card and reports the dismissal. Results and button presses
 * go through the ad service's queue, so no callback runs inside the call that caused it. `card_`
 * tells whether a form is up, and `alive_` lets forms and queued work notice that the service is
 * gone.
 */
#include "engine/ads/TestConsentService.h"

#include "engine/ads/ConsentFormText.h"
#include "engine/ads/TestAdService.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/ModalCard.h"

namespace eng {

namespace {
constexpr const char* kDomain = "consent.test";
// These two texts are what the preference store holds between runs. If they change, answers saved
// earlier no longer match and the user counts as not asked.
constexpr const char* kConsented = "consent";
constexpr const char* kDeclined = "declined";
}  // namespace

bool TestConsentSettings::parseRegion(const std::string& s, ConsentRegion& out) {
    if (s == "required") out = ConsentRegion::Required;
    else if (s == "not-required") out = ConsentRegion::NotRequired;
    else if (s == "unknown") out = ConsentRegion::Unknown;
    else return false;
    return true;
}

// A loaded form: showing it puts the card on screen, or fails as set up.
class TestConsentService::Form final : public ConsentForm {
public:
    // The caller shares ownership of the form and may keep it longer than the service lives, so
    // the form holds a weak reference to test before it uses the raw pointer.
    Form(TestConsentService& s) : service_(&s), alive_(s.alive_) {}
    void show(std::function<void(const AdError*)> onDismissed) override {
        if (alive_.expired()) return;  // the service is gone (the run ended)
        TestConsentService& s = *service_;
        // Read when the form is shown, so a failure can still be switched on after loading. A
        // second form is refused while one is up, because `card_` and `dismissed_` each have room
        // for one.
        if (s.settings_.showError || s.card_) {
            const AdError e{3, kDomain, s.card_ ? "A consent form is already on screen." : "Test show error."};
            // The error is copied into the queued call, and the pointer handed over is valid only
            // while the callback runs.
            s.ads_.post(&s, [onDismissed, e] {
                if (onDismissed) onDismissed(&e);
            });
            return;
        }
        s.dismissed_ = std::move(onDismissed);
        ++s.formsShown_;
        const ConsentFormText words;
        ModalCardSpec spec;
        spec.name = "ConsentForm";
        spec.title = words.title;
        spec.body = words.body;
        spec.size = {820, 300};
        // The buttons capture the service and not the form, so the caller may release the form
        // while its card is still up.
        spec.buttons.push_back({"Consent", words.consent, [&s] { s.requestAnswer(kConsented); }});
        spec.buttons.push_back({"DoNotConsent", words.doNotConsent, [&s] { s.requestAnswer(kDeclined); },
                                {0.45f, 0.47f, 0.52f, 1}});
        // This button only opens the page and requests no answer, so the dismissal callback stays
        // pending.
        if (!s.settings_.privacyPolicyUrl.empty())
            spec.buttons.push_back({"PrivacyPolicy", words.privacyPolicy,
                                    [&s] { s.world_.app().openURL(s.settings_.privacyPolicyUrl); },
                                    {0.2f, 0.6f, 0.45f, 1}});
        // Closing the form (the back gesture) gives no answer.
        spec.buttons.push_back({"Close", words.close, [&s] { s.requestAnswer(""); }, {0.3f, 0.3f, 0.34f, 1}, true});
        s.card_ = &ModalCard::show(s.world_, spec);
        Log::info("consent: form shown");
    }

private:
    TestConsentService* service_;
    std::weak_ptr<int> alive_;
};

TestConsentService::TestConsentService(World& world, TestAdService& ads, TestConsentSettings settings)
    : world_(world), ads_(ads), settings_(std::move(settings)) {}

// The test-ad service owns this service and its callback queue, and may
// already be half gone here: queued callbacks check `alive_` instead.
TestConsentService::~TestConsentService() = default;

void TestConsentService::update(const ConsentRequestParameters&, std::function<void(const AdError*)> done) {
    // The outcome is fixed at the time of the call, but `updated_` changes only on delivery. A
    // failed update does not undo an earlier successful one.
    const bool fail = settings_.updateError;
    ads_.post(this, [this, alive = std::weak_ptr<int>(alive_), done, fail] {
        if (alive.expired()) return;
        if (!fail) updated_ = true;
        const AdError e{1, kDomain, "Test consent information error."};
        if (done) done(fail ? &e : nullptr);
    });
}

void TestConsentService::loadForm(std::function<void(std::shared_ptr<ConsentForm>, const AdError*)> done) {
    std::shared_ptr<ConsentForm> form;
    AdError e{2, kDomain, "No consent form is available."};
    // Unavailability is tested first, so before a successful update the caller gets this error
    // even when a load error is set up.
    if (!isConsentFormAvailable()) {
        // as the SDK: no form configured
    } else if (settings_.loadError) {
        e.message = "Test form load error.";
    } else {
        form = std::make_shared<Form>(*this);
    }
    // The queued call uses only its own copies and never the service, so it needs no `alive_`
    // check. The error is passed exactly when there is no form.
    ads_.post(this, [done, form, e] {
        if (done) done(form, form ? nullptr : &e);
    });
}

// The stored answer counts only once an update has succeeded and the region requires consent. An
// answer from an earlier run then gives Obtained without a form being shown.
ConsentStatus TestConsentService::consentStatus() const {
    if (!updated_) return ConsentStatus::Unknown;
    switch (settings_.region) {
    case ConsentRegion::NotRequired: return ConsentStatus::NotRequired;
    case ConsentRegion::Unknown: return ConsentStatus::Unknown;
    case ConsentRegion::Required: break;
    }
    const std::string answer = world_.prefs().getString(settings_.prefsKey);
    return answer == kConsented || answer == kDeclined ? ConsentStatus::Obtained : ConsentStatus::Required;
}

// Reads the store directly, whatever the region and whether or not update() has run. Text other
// than the two known answers counts as none.
ConsentAnswer TestConsentService::answer() const {
    const std::string a = world_.prefs().getString(settings_.prefsKey);
    if (a == kConsented) return ConsentAnswer::Consented;
    if (a == kDeclined) return ConsentAnswer::Declined;
    return ConsentAnswer::None;
}

GameObject* TestConsentService::formOnScreen() const { return card_; }

// A button of the form must not free the form while its click runs: the
// answer is handled between frames.
void TestConsentService::requestAnswer(std::string answer) {
    ads_.post(this, [this, alive = std::weak_ptr<int>(alive_), answer = std::move(answer)] {
        if (!alive.expired()) answered(answer);
    });
}

void TestConsentService::answered(const std::string& answer) {
    // Two presses can be queued before the first is handled. The first clears `card_`, so the
    // second ends here and cannot overwrite the answer or report twice.
    if (!card_) return;
    // Closing without an answer leaves an earlier stored answer in place.
    if (!answer.empty()) world_.prefs().setString(settings_.prefsKey, answer);
    world_.destroy(*card_);
    card_ = nullptr;
    Log::info(answer.empty() ? std::string("consent: form closed without an answer")
                             : "consent: answered \"" + answer + "\"");
    // Taken out and cleared before it is queued, so the callback finds no form up and may show
    // another. It receives null even when the form was closed without an answer; the caller learns
    // the choice from answer().
    auto done = std::move(dismissed_);
    dismissed_ = nullptr;
    ads_.post(this, [done] {
        if (done) done(nullptr);
    });
}

}  // namespace eng
