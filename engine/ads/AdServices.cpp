/*
 * Installs a consent back-end; null brings back a LocalConsentService, given this object if it is
 * a TestAdService, else null.
 */
#include "engine/ads/AdServices.h"

#include "engine/ads/TestNetworks.h"

namespace eng {

AdServices::AdServices() = default;
AdServices::~AdServices() = default;

void AdServices::setConsentService(std::unique_ptr<ConsentService> service) {
    if (service)
        consent_ = std::move(service);
    else
        consent_ = std::make_unique<LocalConsentService>(dynamic_cast<TestAdService*>(this));
}

}  // namespace eng
