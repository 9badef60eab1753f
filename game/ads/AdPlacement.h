// The one rule that picks the ad network, and the ad requests shared by the
// race, the garage and the loading overlay.
//
// Network B serves when GameLoader::onlysornaads is exactly "yes"; network A
// otherwise, also before the remote configuration arrived. The test is made
// at every call, so a configuration that arrives later switches later ads.
// A call whose manager does not exist shows nothing.
#pragma once

#include <string_view>

class AdPlacement {
public:
    // Whether ad network B is the chosen network right now.
    static bool useNetworkB();
    // Writes the reward key into `from` of both ad managers. A request needs
    // both: false (and nothing written, one log line) when either is missing,
    // and false while a rewarded video is under way (rewardedUnderWay).
    static bool setRewardKey(std::string_view rewardKey);
    // setRewardKey, then asks the chosen network for a rewarded video.
    static void requestRewarded(std::string_view rewardKey);
    // A rewarded video was shown and has not closed (or completed) yet.
    static bool rewardedUnderWay();
    // Asks the chosen network for a rewarded video: network B's rewarded
    // waterfall, or network A's ShowRewardedAd().
    static void watchavideomethod();
    // An interstitial from the chosen network: network B's interstitial
    // waterfall, or network A's ShowInterstitialAd().
    static void showInterstitial();
    // The interstitial before a race scene loads: network B's waterfall, or
    // network A's loading interstitial.
    static void showLoadingInterstitial();
};
