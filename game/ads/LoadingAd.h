// The race's loading-ad overlay: half a second after the overlay is shown it
// asks the chosen network for an interstitial and goes away.
#pragma once

#include "engine/scene/Component.h"

class LoadingAd : public eng::ComponentT<LoadingAd> {
public:
    static constexpr float kShowDelay = 0.5f;  // s after the overlay is shown

    void onEnable() override;
    void showad();
};
