// The advertising-consent flow of ad network A's consent service: refresh
// the user's consent information and, while the service says consent is
// required, load and show the consent form -- again after every dismissal
// that leaves it required. Ad network A's manager starts it two seconds
// after the app starts. It lives for the whole run (created in the first
// scene). Each step's error goes to the error log and ends the flow.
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

private:
    eng::ConsentService* consent();

    std::shared_ptr<eng::ConsentForm> _consentForm;  // the consent form last loaded, or none
    // Shared with the service's callbacks, which may come after we are gone.
    std::shared_ptr<GDPRScript*> self_ = std::make_shared<GDPRScript*>(this);
};
