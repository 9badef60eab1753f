#include "game/services/GDPRScript.h"

#include "engine/ads/AdServices.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

GDPRScript* GDPRScript::gdpr = nullptr;

namespace {
[[maybe_unused]] const bool kResetRegistered =
    (eng::World::registerStaticReset([] { GDPRScript::gdpr = nullptr; }), true);
}

void GDPRScript::awake() { gameObject().dontDestroyOnLoad(); }

void GDPRScript::start() { gdpr = this; }

void GDPRScript::onDestroy() {
    *self_ = nullptr;
    if (gdpr == this) gdpr = nullptr;
}

eng::ConsentService* GDPRScript::consent() {
    auto* ads = world().findSystem<eng::AdServices>();
    if (!ads) eng::Log::error("GDPRScript: no consent service");
    return ads ? &ads->consent() : nullptr;
}

void GDPRScript::showConsentform() {
    eng::ConsentService* service = consent();
    if (!service) return;
    eng::ConsentRequestParameters params;
    params.tagForUnderAgeOfConsent = false;
    service->update(params, [self = self_](const eng::AdError* error) {
        if (*self) (*self)->OnConsentInfoUpdated(error);
    });
}

void GDPRScript::OnConsentInfoUpdated(const eng::AdError* error) {
    if (error) {
        eng::Log::error(error->description());
        return;
    }
    eng::ConsentService* service = consent();
    if (service && service->isConsentFormAvailable()) LoadConsentForm();
}

void GDPRScript::LoadConsentForm() {
    eng::ConsentService* service = consent();
    if (!service) return;
    service->loadForm([self = self_](std::shared_ptr<eng::ConsentForm> form, const eng::AdError* error) {
        if (*self) (*self)->OnLoadConsentForm(std::move(form), error);
    });
}

void GDPRScript::OnLoadConsentForm(std::shared_ptr<eng::ConsentForm> form, const eng::AdError* error) {
    if (error) {
        eng::Log::error(error->description());
        return;
    }
    if (!form) {
        eng::Log::error("GDPRScript: the consent service handed over no form");
        return;
    }
    _consentForm = std::move(form);
    eng::ConsentService* service = consent();
    if (service && service->consentStatus() == eng::ConsentStatus::Required)
        _consentForm->show([self = self_](const eng::AdError* e) {
            if (*self) (*self)->OnShowForm(e);
        });
}

void GDPRScript::OnShowForm(const eng::AdError* error) {
    if (error) {
        eng::Log::error(error->description());
        return;
    }
    // A fresh form, shown again only while consent is still required.
    LoadConsentForm();
}
