// Ad network B's manager, as far as the race needs it today: the singleton
// and the reward key of the latest video request. No placement is ever
// loaded yet, so the waterfalls show nothing; the ads issue completes this
// class with the placements, their listeners and the reward dispatch.
#pragma once

#include <string>

#include "engine/scene/Component.h"

class sornaadsScript : public eng::ComponentT<sornaadsScript> {
public:
    std::string from;  // reward key of the latest rewarded-video request, default empty

    static sornaadsScript* instance;  // the manager, set before the first frame; null while none exists

    void awake() override;  // survives scene loads
    void start() override;
    void onDestroy() override;

    // Shows the best loaded rewarded placement; none is loaded yet.
    void ShowWaterfallRewarded();
    // Shows the best loaded interstitial placement; none is loaded yet.
    void ShowWaterfallInterstital();
};
