// Ad network A's manager, one for the whole run (its object survives scene
// loads; the loader scene makes it). It starts the network with the test
// device, keeps one interstitial, one loading interstitial (shown while a
// race loads), one rewarded and, on request, one app-open ad loaded, shows
// them when asked, reloads each after it closed or failed to open, writes
// every network event to the log, runs the banner and, after start, hands
// over to the consent flow. A rewarded ad's earned reward runs the reward
// dispatch (RewardDispatch) on `from`.
//
// Readiness is always asked of the held ad itself; the three flags are kept
// for the scenes' controls and nothing in the game reads them.
//
// Built for a real SDK, under which the game may run on while an ad shows:
// an ad on screen is never destroyed by a load of its kind (it is kept until
// it closes, with its reward), a second rewarded request while one plays
// asks for nothing, the periodic check (one loop for the run) waits while an
// ad shows, and no ad loads before the consent flow has had its say; every
// request carries the consent answer (non-personalised ads unless allowed).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ads/AdNetworkA.h"
#include "engine/scene/Component.h"
#include "engine/scene/Sequence.h"

class AdManager : public eng::ComponentT<AdManager> {
public:
    static constexpr float kConsentDelay = 2;      // s after start until the consent flow starts
    static constexpr float kReloadPeriod = 40;     // s between the periodic reload checks
    static constexpr float kAppOpenRetryDelay = 1; // s between the app-open show attempts

    bool IsInterstitalLoaded = false;             // an interstitial has loaded (never cleared), default false
    bool IsRewardedLoaded = false;                // a rewarded ad has loaded; cleared after each reward dispatch, default false
    bool IsInterstitialLoadedforLoading = false;  // the loading interstitial has loaded (never cleared), default false
    std::string from;                             // reward key of the latest rewarded-video request, default empty

    static AdManager* instance;  // the manager, set before the first frame; null while none exists

    std::string _banneradUnitId = "test-a/banner";                         // banner unit (deployment setting)
    std::string Interstitialunitid = "test-a/interstitial";                // interstitial unit (deployment setting)
    std::string _rewardedadUnitId = "test-a/rewarded";                     // rewarded unit (deployment setting)
    std::string InterstitialLoadingunitid = "test-a/interstitial-loading"; // loading interstitial unit (deployment setting)
    std::string _appopenadUnitId = "test-a/app-open";                      // app-open unit (deployment setting)
    std::string testDeviceId = "SIMULATOR";                                // the one test-device entry (deployment setting)

    // ---- start-up and scheduling ----
    void awake() override;  // survives scene loads
    void start() override;
    void onDestroy() override;
    void startLoadingads();
    void StartCheckAds();
    void OnAppStateChanged(std::string_view state);

    // ---- banner ----
    void CreateBannerView();
    void DestroyBannerView();
    void LoadAd();
    void showBanner();
    void HideBanner();

    // ---- interstitial ----
    void LoadInterstitialAd();
    bool checkloadedinterstitial() const;
    void ShowInterstitialAd();
    // ---- rewarded ----
    void LoadRewardedAd();
    void ShowRewardedAd();
    // ---- loading interstitial ----
    void LoadInterstitialAd_forloading();
    bool checkloadedinterstitialforloading() const;
    void ShowInterstitialAdforloading();
    // ---- app-open ----
    void LoadAppOpenAd();
    void ShowAppOpenAd();
    void RetryAppOpen();
    void RetryAppopenagain();

    // The periodic reload, started by StartCheckAds(); never ends.
    eng::Sequence LoadAds();

    // Network A's reward callback of the shown rewarded ad: runs the reward
    // dispatch once per shown ad (a reward with no ad owing one is ignored).
    void OnUserEarnedReward(const eng::AdReward& reward);

    // Whether a banner view exists (tests, controls).
    bool hasBannerView() const { return _bannerView != nullptr; }
    // Whether a rewarded ad of ours is on screen (from its show until it
    // closes or fails to open): a second request meanwhile is not made.
    bool rewardedOnScreen() const;
    // Whether any full-screen ad of ours is on screen.
    bool anyOnScreen() const;
    // Whether the periodic reload runs (one loop for the run).
    bool checkingAds() const;

    // The four full-screen kinds the manager keeps.
    enum class Kind { Interstitial, LoadingInterstitial, Rewarded, AppOpen };

private:
    void onInitialized(const eng::InitializationStatus& status);
    void load(Kind kind);
    void onLoaded(Kind kind, eng::FullScreenAdPtr ad, const eng::AdError* error);
    void RegisterEventHandlers(Kind kind, eng::FullScreenAd& ad);
    void showHeld(Kind kind);
    eng::FullScreenAdPtr& held(Kind kind);
    bool ready(Kind kind) const;
    const std::string& unitOf(Kind kind) const;

    eng::AdNetworkA* network_ = nullptr;
    std::shared_ptr<eng::BannerView> _bannerView;
    eng::FullScreenAdPtr _interstitialAd;
    eng::FullScreenAdPtr _rewardedAd;
    eng::FullScreenAdPtr _loadinginterstitialAd;
    eng::FullScreenAdPtr appOpenAd;
    void onShowEnded(Kind kind, eng::FullScreenAd* ad);
    // Loads asked for before the consent flow has had its say run once it has.
    void waitForConsent(Kind kind);
    eng::Sequence loadAfterConsent();
    eng::AdRequest newRequest() const;

    // The ad of each kind that is on screen now (from its show until it
    // closes or fails). It is kept here, not destroyed, when a load of its
    // kind starts meanwhile: its close and its reward still arrive.
    eng::FullScreenAdPtr onScreen_[4];
    bool rewardOwed_ = false;             // a rewarded ad was shown and has not granted yet
    eng::SequenceHandle checkAds_{};      // the periodic reload, once StartCheckAds() started it
    bool waitingForConsent_[4] = {};      // kinds whose load waits for the consent flow
    bool consentWaitStarted_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // callbacks check it: none runs after onDestroy
};
