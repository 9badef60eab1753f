// Ad network B's manager, one for the whole run (its object survives scene
// loads; the loader scene makes it). It starts the network, keeps every
// interstitial and rewarded placement loaded (each is reloaded the moment
// it is shown, and all are topped up every 40 s), shows the best loaded one
// of a kind (the waterfall: highest, high, medium, then the default
// placement), and runs the reward dispatch (RewardDispatch) on `from` when
// a rewarded placement's show completes. It listens to network B itself.
#pragma once

#include <string>

#include "engine/ads/AdNetworkB.h"
#include "engine/scene/Component.h"
#include "engine/scene/Sequence.h"

class sornaadsScript : public eng::ComponentT<sornaadsScript>,
                       public eng::AdsInitializationListener,
                       public eng::AdsLoadListener,
                       public eng::AdsShowListener {
public:
    static constexpr float kReloadPeriod = 40;  // s between the top-ups of every placement

    std::string GAME_ID = "test-b-game";  // the game's identifier on network B (deployment setting)

    bool IsInterstitalLoaded = false;          // "Interstitial_Android_1" is loaded, default false
    bool IsRewardedLoaded = false;             // "Rewarded_Android" is loaded, default false
    bool IsInterstitalLoaded_highest = false;  // "Interstitial_Highest" is loaded, default false
    bool IsRewardedLoaded_highest = false;     // "Rewarded_Highest" is loaded, default false
    bool IsInterstitalLoaded_high = false;     // "Interstitial_High" is loaded, default false
    bool IsRewardedLoaded_high = false;        // "Rewarded_High" is loaded, default false
    bool IsInterstitalLoaded_medium = false;   // "Interstitial_Medium" is loaded, default false
    bool IsRewardedLoaded_medium = false;      // "Rewarded_Medium" is loaded, default false
    std::string from;                          // reward key of the latest rewarded-video request, default empty

    static sornaadsScript* instance;  // the manager, set before the first frame; null while none exists

    void awake() override;  // survives scene loads
    void start() override;
    void onDestroy() override;

    void Initialize();
    void LoadAds();
    eng::Sequence PreLoadAds();

    void LoadNonRewardedAd();
    void ShowNonRewardedAd();
    void LoadRewardedAd();
    void ShowRewardedAd();
    void LoadNonRewardedAd_highest();
    void ShowNonRewardedAd_highest();
    void LoadRewardedAd_highest();
    void ShowRewardedAd_highest();
    void LoadNonRewardedAd_high();
    void ShowNonRewardedAd_high();
    void LoadRewardedAd_high();
    void ShowRewardedAd_high();
    void LoadNonRewardedAd_medium();
    void ShowNonRewardedAd_medium();
    void LoadRewardedAd_Medium();
    void ShowRewardedAd_Medium();

    void ShowWaterfallInterstital();
    void ShowWaterfallRewarded();
    void ToggleBanner();
    bool bannerWanted() const { return showBanner; }
    // Whether a rewarded placement of ours was shown and has not completed
    // or failed yet: a second request meanwhile is not made.
    bool rewardedOnScreen() const { return rewardsOwed_ > 0; }

    // ---- network B's callbacks ----
    void OnInitializationComplete() override;
    void OnInitializationFailed(eng::AdsInitializationError error, const std::string& message) override;
    void OnAdsAdLoaded(const std::string& placementId) override;
    void OnAdsFailedToLoad(const std::string& placementId, eng::AdsLoadError error, const std::string& message) override;
    void OnAdsShowFailure(const std::string& placementId, eng::AdsShowError error, const std::string& message) override;
    void OnAdsShowStart(const std::string& placementId) override;
    void OnAdsShowClick(const std::string& placementId) override;
    void OnAdsShowComplete(const std::string& placementId, eng::AdsShowCompletionState state) override;

private:
    static constexpr const char* BANNER_PLACEMENT = "Banner_Android";
    static constexpr const char* VIDEO_PLACEMENT = "Interstitial_Android_1";
    static constexpr const char* REWARDED_VIDEO_PLACEMENT = "Rewarded_Android";
    static constexpr const char* VIDEO_PLACEMENT_Highest = "Interstitial_Highest";
    static constexpr const char* REWARDED_VIDEO_PLACEMENT_Highest = "Rewarded_Highest";
    static constexpr const char* VIDEO_PLACEMENT_High = "Interstitial_High";
    static constexpr const char* REWARDED_VIDEO_PLACEMENT_High = "Rewarded_High";
    static constexpr const char* VIDEO_PLACEMENT_Medium = "Interstitial_Medium";
    static constexpr const char* REWARDED_VIDEO_PLACEMENT_Medium = "Rewarded_Medium";

    // The loaded flag of a video placement by its exact name, or null.
    bool* flagOf(const std::string& placementId);
    void loadPlacement(const char* placementId);
    eng::Sequence loadAfterConsent();
    void showPlacement(const char* placementId, bool& flag);
    static bool isRewardedPlacement(const std::string& placementId);

    eng::AdsBannerPosition bannerPosition = eng::AdsBannerPosition::BOTTOM_CENTER;  // where the banner sits
    bool showBanner = false;          // the banner is meant to be on screen
    eng::AdNetworkB* network_ = nullptr;
    int rewardsOwed_ = 0;             // rewarded placements shown whose completion has not come yet
    bool consentWaitStarted_ = false; // loads wait for the consent flow's say
};
