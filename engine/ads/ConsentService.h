// Ad network A's consent service: asks whether the user must be asked for
// consent to personalised ads, and loads and shows the consent form. The
// consent flow of the game drives it; a back-end plugs in through
// AdServices::setConsentService (the default, LocalConsentService, answers
// that no consent is required).
//
// Callbacks are queued and delivered on the main loop between frames.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/AdNetworkA.h"

namespace eng {

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
// What the user answered on the form, as the service keeps it.
enum class ConsentAnswer { None, Consented, Declined };

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    std::vector<std::string> testDeviceHashedIds;  // devices that see the debug geography
    int debugGeography = 0;                        // 0 disabled, 1 inside the consent region, 2 outside
};

// A loaded consent form; show() reports when the user dismissed it.
class ConsentForm {
public:
    virtual ~ConsentForm() = default;
    virtual void show(std::function<void(const AdError* error)> onDismissed) = 0;
};

class ConsentService {
public:
    virtual ~ConsentService() = default;
    // Refreshes the consent information; `done` gets null on success.
    virtual void update(const ConsentRequestParameters& params, std::function<void(const AdError* error)> done) = 0;
    // Whether a form can be loaded (known after a successful update).
    virtual bool isConsentFormAvailable() const = 0;
    virtual void loadForm(std::function<void(std::shared_ptr<ConsentForm> form, const AdError* error)> done) = 0;
    virtual ConsentStatus consentStatus() const = 0;
    // The user's answer (kept by the service across runs); None until given.
    virtual ConsentAnswer answer() const { return ConsentAnswer::None; }
};

}  // namespace eng
