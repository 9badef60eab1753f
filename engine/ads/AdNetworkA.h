// Ad network A as the game sees it: a mediated advertising service with
// banner, interstitial, rewarded and app-open formats, test devices and a
// consent service. A phone build puts the network's SDK behind this
// interface; on these machines the local test-ad service answers
// (TestAdService).
//
// Every callback (load completions, ad events, rewards, the initialisation
// status) is queued by the back-end and delivered on the main loop between
// frames, never from inside the call that caused it.
//
//   auto* a = world.findSystem<eng::AdServices>()->networkA();
//   a->loadRewarded("unit", eng::AdRequest{}, [](std::shared_ptr<eng::FullScreenAd> ad, const eng::AdError* e) {...});
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class ConsentService;

// An error of ad network A: a numeric code, a domain and a message.
struct AdError {
    int code = 0;
    std::string domain;   // e.g. "ads.test"
    std::string message;  // human-readable
    // "Code: 3, Domain: ads.test, Message: No fill."
    std::string description() const;
};

// The paid event's value: a 64-bit amount in micros of the currency.
struct AdValue {
    int64_t value = 0;          // micros
    std::string currencyCode;   // ISO 4217, e.g. "USD"
};

// The reward of a rewarded ad, as the network's unit is set up.
struct AdReward {
    std::string type;   // e.g. "coins"
    double amount = 0;
};

// Every ad request the game makes is a new request with no keywords; it
// carries the player's consent answer as the network's setting for
// non-personalised ads.
struct AdRequest {
    std::vector<std::string> keywords;  // none in this game
    bool nonPersonalizedAds = false;    // serve only ads not chosen from data about the user, default off
};

struct RequestConfiguration {
    std::vector<std::string> testDeviceIds;  // devices that receive test ads
};

enum class AdapterState { NotReady, Ready };

struct AdapterStatus {
    std::string name;          // mediation adapter's class name
    AdapterState state = AdapterState::NotReady;
    std::string description;
};

// What initialisation reports: each mediation adapter's state, in the
// network's order. `valid` is false when the network could not report a
// status map (the game then skips walking it).
struct InitializationStatus {
    bool valid = true;
    std::vector<AdapterStatus> adapters;
};

enum class BannerSize { Standard };  // 320x50 units
enum class BannerAnchor { Top, Bottom };

// A banner view made from a unit identifier, a size and a position.
class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;
    virtual bool isShown() const = 0;
    virtual bool isLoaded() const = 0;
};

// An interstitial, rewarded or app-open ad that has loaded. Events are
// plain callbacks the owner sets; none is called after destroy().
class FullScreenAd {
public:
    enum class Format { Interstitial, Rewarded, AppOpen };
    virtual ~FullScreenAd() = default;

    virtual Format format() const = 0;
    // Loaded, not shown yet, not destroyed.
    virtual bool canShowAd() const = 0;
    // Shows the ad; a rewarded ad calls `onReward` once if the user earns it.
    virtual void show(std::function<void(const AdReward&)> onReward = {}) = 0;
    virtual void destroy() = 0;
    // The load response's description (which adapter served it).
    virtual std::string responseInfo() const = 0;

    std::function<void(const AdValue&)> OnAdPaid;
    std::function<void()> OnAdImpressionRecorded;
    std::function<void()> OnAdClicked;
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void(const AdError&)> OnAdFullScreenContentFailed;
};

using FullScreenAdPtr = std::shared_ptr<FullScreenAd>;
// A load completes with an ad or with an error (never both).
using AdLoadCallback = std::function<void(FullScreenAdPtr ad, const AdError* error)>;

class AdNetworkA {
public:
    virtual ~AdNetworkA() = default;

    virtual void setRequestConfiguration(const RequestConfiguration& config) = 0;
    virtual void initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;

    virtual std::shared_ptr<BannerView> createBannerView(const std::string& unitId, BannerSize size,
                                                         BannerAnchor anchor) = 0;
    virtual void loadInterstitial(const std::string& unitId, const AdRequest& request, AdLoadCallback done) = 0;
    virtual void loadRewarded(const std::string& unitId, const AdRequest& request, AdLoadCallback done) = 0;
    virtual void loadAppOpen(const std::string& unitId, const AdRequest& request, AdLoadCallback done) = 0;

    // The network's consent service (consent information and forms).
    virtual ConsentService& consent() = 0;
};

}  // namespace eng
