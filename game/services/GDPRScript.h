// The advertising-consent flow of ad network A's consent service: refresh
// the user's consent information and, while the service says consent is
// required, load and show the consent form -- again after every dismissal
// that leaves it required. Ad network A's manager starts it two seconds
// after the app starts. It lives for the whole run (created in the first
// scene). Each step's error goes to the error log and ends the flow.
//
// The answer counts. Until the flow has had its say (consent not required,
// answered, or the flow ended on an error) no ad loads (adsMayLoad). Then
// both networks are asked for non-personalised ads unless consent is not
// required or was given (personalisedAds), and "Do not consent" turns the
// analytics collection off (consent turns it back on). One log line says
// which: "consent: ads personalised, analytics on" / "consent: ads
// non-personalised, analytics off" / "... analytics on".
#pragma once
#include <memory>

#include "engine/scene/Component.h"

namespace eng {
class ConsentForm;
class ConsentService;
struct AdError;
}  // namespace eng

class GDPRScript : public eng::ComponentT<GDPRScript> {
public:
    static GDPRScript* gdpr;  // the component, set before the first frame; null while none exists

    void awake() override;  // survives scene loads
    void start() override;
    void onDestroy() override;

    // Starts the flow (called by the ad network A manager).
    void showConsentform();
    // The steps, each the callback of the previous service call.
    void OnConsentInfoUpdated(const eng::AdError* error);
    void LoadConsentForm();
    void OnLoadConsentForm(std::shared_ptr<eng::ConsentForm> form, const eng::AdError* error);
    void OnShowForm(const eng::AdError* error);

    bool hasForm() const { return _consentForm != nullptr; }
    // The flow has had its say (see above).
    bool settled() const { return settled_; }

    // For the ad managers: whether ads may load now (always, without a
    // consent component), and whether they may be personalised.
    static bool adsMayLoad();
    static bool personalisedAds();

private:
    eng::ConsentService* consent();
    // The flow ends here, on every path: what the answer allows takes effect.
    void settle(const char* why);

    bool settled_ = false;
    bool personalised_ = false;  // the networks may personalise ads (valid once settled)

    std::shared_ptr<eng::ConsentForm> _consentForm;  // the consent form last loaded, or none
    // Shared with the service's callbacks, which may come after we are gone.
    std::shared_ptr<GDPRScript*> self_ = std::make_shared<GDPRScript*>(this);
};
