// Ad network B as the game sees it: an advertising service whose ads are
// addressed by placement names, with initialisation, load and show
// listeners and a banner. A phone build puts the network's SDK behind this
// interface; on these machines the local test-ad service answers.
//
// Listener calls are queued and delivered on the main loop between frames,
// never from inside the call that caused them. An object that listens and
// goes away calls AdNetworkB::forget(this) first (the object, whichever
// listener interfaces it has); nothing is delivered to it after.
#pragma once

#include <string>
#include <string_view>

namespace eng {

enum class AdsInitializationError { UNKNOWN, INTERNAL_ERROR, INVALID_ARGUMENT, AD_BLOCKER_DETECTED };
enum class AdsLoadError { UNKNOWN, INITIALIZE_FAILED, INTERNAL_ERROR, INVALID_ARGUMENT, NO_FILL, TIMEOUT };
enum class AdsShowError { UNKNOWN, NOT_INITIALIZED, NOT_READY, VIDEO_PLAYER_ERROR, INVALID_ARGUMENT,
                          NO_CONNECTION, ALREADY_SHOWING, INTERNAL_ERROR, TIMEOUT };
enum class AdsShowCompletionState { COMPLETED, SKIPPED, UNKNOWN };
enum class AdsBannerPosition { TOP_LEFT, TOP_CENTER, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_CENTER, BOTTOM_RIGHT, CENTER };

std::string_view name(AdsInitializationError e);
std::string_view name(AdsLoadError e);
std::string_view name(AdsShowError e);
std::string_view name(AdsShowCompletionState s);

class AdsInitializationListener {
public:
    virtual ~AdsInitializationListener() = default;
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(AdsInitializationError error, const std::string& message) = 0;
};

class AdsLoadListener {
public:
    virtual ~AdsLoadListener() = default;
    virtual void OnAdsAdLoaded(const std::string& placementId) = 0;
    virtual void OnAdsFailedToLoad(const std::string& placementId, AdsLoadError error, const std::string& message) = 0;
};

class AdsShowListener {
public:
    virtual ~AdsShowListener() = default;
    virtual void OnAdsShowFailure(const std::string& placementId, AdsShowError error, const std::string& message) = 0;
    virtual void OnAdsShowStart(const std::string& placementId) = 0;
    virtual void OnAdsShowClick(const std::string& placementId) = 0;
    virtual void OnAdsShowComplete(const std::string& placementId, AdsShowCompletionState state) = 0;
};

class AdNetworkB {
public:
    virtual ~AdNetworkB() = default;

    virtual bool isSupported() const = 0;
    // The platform's name for the supported log line ("Linux", "Android").
    virtual std::string platformName() const = 0;
    virtual void initialize(const std::string& gameId, bool testMode, AdsInitializationListener* listener) = 0;
    virtual bool isInitialized() const = 0;
    virtual void load(const std::string& placementId, AdsLoadListener* listener) = 0;
    virtual void show(const std::string& placementId, AdsShowListener* listener) = 0;

    // The consent setting sent with every later load: true asks for
    // non-personalised ads only. Off until set.
    virtual void setNonPersonalizedAds(bool on) = 0;

    virtual void setBannerPosition(AdsBannerPosition position) = 0;
    virtual void showBanner(const std::string& placementId) = 0;
    // Hides the banner; with destroy false it can be shown again at once.
    virtual void hideBanner(bool destroy = false) = 0;

    // Drops every queued call to `listener` (it is going away).
    virtual void forget(const void* listener) = 0;
};

}  // namespace eng
