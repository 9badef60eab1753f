/*
 * Runs the consent flow as a chain of asynchronous calls: showConsentform requests an update,
 * OnConsentInfoUpdated loads a form if one is available, and OnLoadConsentForm shows it while
 * consent is required. OnShowForm then loads again, so a dismissal loops back to the same status
 * check. Outcomes go to settle, which turns the service's status and answer into two flags and the
 * analytics switch. Ad code reads those flags through the static queries on the shared gdpr
 * pointer.
 */
#include "game/services/GDPRScript.h"

#include "engine/ads/AdServices.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/services/AnalyticsService.h"

GDPRScript* GDPRScript::gdpr = nullptr;

namespace {
[[maybe_unused]] const bool kResetRegistered =
    (eng::World::registerStaticReset([] { GDPRScript::gdpr = nullptr; }), true);
}

void GDPRScript::awake() { gameObject().dontDestroyOnLoad(); }

void GDPRScript::start() { gdpr = this; }

// Callbacks hold copies of the shared self_ cell, so nulling its content tells a late callback
// that the component is gone. The pointer check keeps the destruction of one instance from
// clearing another that has registered since.
void GDPRScript::onDestroy() {
    *self_ = nullptr;
    if (gdpr == this) gdpr = nullptr;
}

eng::ConsentService* GDPRScript::consent() {
    auto* ads = world().findSystem<eng::AdServices>();
    if (!ads) eng::Log::error("GDPRScript: no consent service");
    return ads ? &ads->consent() : nullptr;
}

// With no component registered both queries answer true; otherwise the flow's flags decide.
bool GDPRScript::adsMayLoad() { return !gdpr || gdpr->settled_; }

bool GDPRScript::personalisedAds() { return !gdpr || gdpr->personalised_; }

// Without a service the status counts as Unknown and the answer as None, which gives
// non-personalised ads with analytics on; only an explicit Declined turns analytics off. It may
// run again: flags and analytics are then recomputed, but the log line appears only the first
// time.
void GDPRScript::settle(const char* why) {
    eng::ConsentService* service = consent();
    const eng::ConsentStatus status = service ? service->consentStatus() : eng::ConsentStatus::Unknown;
    const eng::ConsentAnswer answer = service ? service->answer() : eng::ConsentAnswer::None;
    personalised_ = status == eng::ConsentStatus::NotRequired || answer == eng::ConsentAnswer::Consented;
    const bool analytics = answer != eng::ConsentAnswer::Declined;
    if (auto* an = world().findSystem<eng::AnalyticsService>()) an->setCollectionEnabled(analytics);
    const bool first = !settled_;
    settled_ = true;
    if (first)
        eng::Log::info(std::string("consent: ") + why + "; ads " + (personalised_ ? "personalised" : "non-personalised") +
                       ", analytics " + (analytics ? "on" : "off"));
}

void GDPRScript::showConsentform() {
    eng::ConsentService* service = consent();
    if (!service) return settle("no consent service");
    eng::ConsentRequestParameters params;
    params.tagForUnderAgeOfConsent = false;
    // Captures the shared cell by value rather than this, so the check inside stays valid after
    // destruction.
    service->update(params, [self = self_](const eng::AdError* error) {
        if (*self) (*self)->OnConsentInfoUpdated(error);
    });
}

void GDPRScript::OnConsentInfoUpdated(const eng::AdError* error) {
    if (error) {
        eng::Log::error(error->description());
        return settle("the consent information could not be updated");
    }
    eng::ConsentService* service = consent();
    if (service && service->isConsentFormAvailable()) LoadConsentForm();
    else settle("no consent form");
}

void GDPRScript::LoadConsentForm() {
    eng::ConsentService* service = consent();
    if (!service) return;
    if (!service) return settle("no consent service");
    service->loadForm([self = self_](std::shared_ptr<eng::ConsentForm> form, const eng::AdError* error) {
        if (*self) (*self)->OnLoadConsentForm(std::move(form), error);
    });
}

void GDPRScript::OnLoadConsentForm(std::shared_ptr<eng::ConsentForm> form, const eng::AdError* error) {
    if (error) {
        eng::Log::error(error->description());
        return settle("the consent form could not be loaded");
    }
    if (!form) {
        eng::Log::error("GDPRScript: the consent service handed over no form");
        return settle("the consent form could not be loaded");
    }
    // The member keeps the form alive once this callback returns; a later load replaces it.
    _consentForm = std::move(form);
    eng::ConsentService* service = consent();
    // Once the user has answered, the reloaded form arrives here with status Obtained, so it is
    // not shown and the flow settles as "answered".
    if (service && service->consentStatus() == eng::ConsentStatus::Required)
        _consentForm->show([self = self_](const eng::AdError* e) {
            if (*self) (*self)->OnShowForm(e);
        });
    else if (!service || service->consentStatus() == eng::ConsentStatus::Unknown)
        settle("the consent status is unknown");
    else
        settle(service->consentStatus() == eng::ConsentStatus::Obtained ? "answered" : "not required");
}

void GDPRScript::OnShowForm(const eng::AdError* error) {
    if (error) {
        eng::Log::error(error->description());
        return settle("the consent form could not be shown");
    }
    // A fresh form, shown again only while consent is still required.
    LoadConsentForm();
}
