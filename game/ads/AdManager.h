// Ad network A's manager, as far as the race needs it today: the singleton,
// the reward key of the latest video request, and the interstitial and
// rewarded calls. There is no ad network behind it yet, so no ad is ever
// held or ready; the ads issue completes this class with the network's
// loading, showing, event handlers and reward dispatch.
#pragma once

#include <string>

#include "engine/scene/Component.h"

class AdManager : public eng::ComponentT<AdManager> {
public:
    bool IsInterstitalLoaded = false;             // an interstitial has loaded (never set yet), default false
    bool IsRewardedLoaded = false;                // a rewarded ad has loaded (never set yet), default false
    bool IsInterstitialLoadedforLoading = false;  // the loading interstitial has loaded (never set yet), default false
    std::string from;                             // reward key of the latest rewarded-video request, default empty

    static AdManager* instance;  // the manager, set before the first frame; null while none exists

    void awake() override;  // survives scene loads
    void start() override;
    void onDestroy() override;

    // Whether an interstitial is held and can be shown now: never, until the
    // network is wired in.
    bool checkloadedinterstitial() const;
    bool interstitialReady() const { return checkloadedinterstitial(); }
    // Asks for an interstitial (logs the request; nothing answers yet).
    void LoadInterstitialAd();
    // Shows the rewarded ad if one is ready, else asks for one.
    void ShowRewardedAd();
    void LoadRewardedAd();
};
