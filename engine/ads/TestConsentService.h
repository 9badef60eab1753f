// The consent service's local back-end, behaving as the network's consent
// SDK does in its test mode: whether consent is required comes from the
// region setting, the user's answer is kept in the preference store, and the
// consent form is a real card in the window -- the words of ConsentFormText,
// "Consent" and "Do not consent" buttons and a link to the privacy-policy page. Scripts
// (and headless runs) answer it by clicking "ConsentForm/Card/Consent" or
// "ConsentForm/Card/DoNotConsent". Each step's failure can be injected.
// Callbacks are queued on the test-ad service and delivered between frames.
#pragma once
#include <memory>
#include <string>

#include "engine/ads/ConsentService.h"

namespace eng {

class GameObject;
class TestAdService;
class World;

enum class ConsentRegion { Required, NotRequired, Unknown };

struct TestConsentSettings {
    ConsentRegion region = ConsentRegion::NotRequired;  // whether this user must be asked, default not required
    bool updateError = false;       // the information update fails, default false
    bool formAvailable = true;      // a form is configured for the app, default true
    bool loadError = false;         // loading the form fails, default false
    bool showError = false;         // showing the form fails, default false
    std::string privacyPolicyUrl;   // address the form's link opens, default none (no link)
    std::string prefsKey = "ConsentAnswer";  // preference key of the stored answer ("consent" / "declined")

    // "required", "not-required" or "unknown"; false for anything else.
    static bool parseRegion(const std::string& s, ConsentRegion& out);
};

class TestConsentService final : public ConsentService {
public:
    TestConsentService(World& world, TestAdService& ads, TestConsentSettings settings);
    ~TestConsentService() override;

    TestConsentSettings& settings() { return settings_; }
    void update(const ConsentRequestParameters& params, std::function<void(const AdError*)> done) override;
    bool isConsentFormAvailable() const override { return updated_ && settings_.formAvailable; }
    void loadForm(std::function<void(std::shared_ptr<ConsentForm>, const AdError*)> done) override;
    ConsentStatus consentStatus() const override;
    ConsentAnswer answer() const override;

    // The form on screen, or null.
    GameObject* formOnScreen() const;
    int formsShown() const { return formsShown_; }

private:
    class Form;
    friend class Form;
    void requestAnswer(std::string answer);
    void answered(const std::string& answer);

    World& world_;
    TestAdService& ads_;
    TestConsentSettings settings_;
    bool updated_ = false;
    int formsShown_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // forms check it before touching the service
    GameObject* card_ = nullptr;
    std::function<void(const AdError*)> dismissed_;
};

}  // namespace eng
