// The advertising services of a run, as one system: ad network A (with its
// consent service) and ad network B. Game code finds it with
// world.findSystem<eng::AdServices>(); no system means no ads (the managers
// log it and show nothing).
#pragma once

#include <memory>

#include "engine/ads/AdNetworkA.h"
#include "engine/ads/AdNetworkB.h"
#include "engine/ads/ConsentService.h"
#include "engine/scene/World.h"

namespace eng {

class AdServices : public System {
public:
    AdServices();
    ~AdServices() override;

    virtual AdNetworkA& networkA() = 0;
    virtual AdNetworkB& networkB() = 0;

    // Network A's consent service. Until a back-end is set, the local one
    // answers "not required" (queued like every callback).
    ConsentService& consent() { return *consent_; }
    // Plugs in a consent back-end (the consent flow's); null restores the local one.
    void setConsentService(std::unique_ptr<ConsentService> service);

protected:
    std::unique_ptr<ConsentService> consent_;
    World* world_ = nullptr;  // set by the back-end on its first frame
};

}  // namespace eng
