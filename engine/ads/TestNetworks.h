// The two networks' test back-ends behind AdNetworkA and AdNetworkB; they
// share the TestAdService's queue, load timers and overlay.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/AdNetworkA.h"
#include "engine/ads/AdNetworkB.h"
#include "engine/ads/TestAdService.h"

namespace eng {

// One loaded ad of network A, good for a single show. It must be owned by a shared_ptr: show()
// calls shared_from_this(), which throws std::bad_weak_ptr otherwise. It keeps its own copy of the
// unit's settings from load time.
class TestFullScreenAd final : public FullScreenAd, public std::enable_shared_from_this<TestFullScreenAd> {
public:
    TestFullScreenAd(TestAdService& service, Format format, std::string unitId, TestAdUnit unit,
                     bool nonPersonalized = false);
    Format format() const override { return format_; }
    // Turns false at the first show() attempt, even if that attempt fails to open.
    bool canShowAd() const override { return !destroyed_ && !shown_; }
    void show(std::function<void(const AdReward&)> onReward) override;
    // Only sets the flag and does not touch the service; events still queued are dropped by
    // event() when their turn comes.
    void destroy() override { destroyed_ = true; }
    std::string responseInfo() const override;
    bool destroyed() const { return destroyed_; }

private:
    // Queues one of the ad's own events; dropped if the ad is destroyed by then.
    template <class F>
    void event(F&& call);

    // Not owned; the service must outlive the ad.
    TestAdService& service_;
    Format format_;
    std::string unitId_;
    TestAdUnit unit_;
    bool nonPersonalized_;  // the request's consent setting
    bool shown_ = false;
    bool destroyed_ = false;
};

// A banner of network A. Visibility depends on three independent flags, and each change of them
// asks the service to refresh its banners, which is how the overlay follows the view.
class TestBannerView final : public BannerView {
public:
    TestBannerView(TestAdService& service, std::string unitId, BannerAnchor anchor)
        : service_(service), unitId_(std::move(unitId)), anchor_(anchor) {}
    void loadAd(const AdRequest& request) override;
    void show() override;
    void hide() override;
    void destroy() override;
    // show() before the load has finished is fine: the view appears when loaded_ follows.
    bool isShown() const override { return shown_ && loaded_ && !destroyed_; }
    // Stays true after hide() and destroy(); use isShown() to ask about the screen.
    bool isLoaded() const override { return loaded_; }
    bool destroyed() const { return destroyed_; }
    BannerAnchor anchor() const { return anchor_; }
    const std::string& unitId() const { return unitId_; }

private:
    TestAdService& service_;
    std::string unitId_;
    BannerAnchor anchor_;
    bool loaded_ = false;
    bool shown_ = true;  // a banner view is visible once loaded until hidden
    bool destroyed_ = false;
};

// Stands in for a consent dialog: update() settles on NotRequired, and loadForm() answers with an
// error, matching isConsentFormAvailable().
class LocalConsentService final : public ConsentService {
public:
    explicit LocalConsentService(TestAdService* service) : service_(service) {}
    void update(const ConsentRequestParameters& params, std::function<void(const AdError*)> done) override;
    bool isConsentFormAvailable() const override { return false; }
    void loadForm(std::function<void(std::shared_ptr<ConsentForm>, const AdError*)> done) override;
    ConsentStatus consentStatus() const override { return status_; }

private:
    // Not owned and may be null; then callbacks run directly inside the call instead of through
    // the queue.
    TestAdService* service_;
    // Stays Unknown until the answer to update() has run.
    ConsentStatus status_ = ConsentStatus::Unknown;
};

// Network A on top of the service. It keeps no record of full-screen ads: each belongs to whoever
// received it in the load callback. Banner views are kept in a list as well as returned.
class TestNetworkA final : public AdNetworkA {
public:
    explicit TestNetworkA(TestAdService& service) : service_(service) {}
    void setRequestConfiguration(const RequestConfiguration& config) override;
    void initialize(std::function<void(const InitializationStatus&)> onComplete) override;
    std::shared_ptr<BannerView> createBannerView(const std::string& unitId, BannerSize size,
                                                 BannerAnchor anchor) override;
    void loadInterstitial(const std::string& unitId, const AdRequest& request, AdLoadCallback done) override;
    void loadRewarded(const std::string& unitId, const AdRequest& request, AdLoadCallback done) override;
    void loadAppOpen(const std::string& unitId, const AdRequest& request, AdLoadCallback done) override;
    // The consent object belongs to the service, so its status does not depend on this network
    // object.
    ConsentService& consent() override { return service_.consent(); }

    const std::vector<std::string>& testDevices() const { return testDevices_; }
    // The banner views made so far that are not destroyed.
    std::vector<std::shared_ptr<TestBannerView>> banners;

private:
    void load(FullScreenAd::Format format, const std::string& unitId, const AdRequest& request, AdLoadCallback done);
    TestAdService& service_;
    std::vector<std::string> testDevices_;
    bool initialized_ = false;
};

// Network B on top of the service. Ads are not objects here but flags per placement id: load()
// sets the flag and show() clears it. Listeners are raw pointers, so their owner must call
// forget() before deleting one with calls still queued.
class TestNetworkB final : public AdNetworkB {
public:
    explicit TestNetworkB(TestAdService& service) : service_(service) {}
    bool isSupported() const override;
    std::string platformName() const override;
    void initialize(const std::string& gameId, bool testMode, AdsInitializationListener* listener) override;
    // False while the network is still starting and after a failed start.
    bool isInitialized() const override { return state_ == State::Ready; }
    void load(const std::string& placementId, AdsLoadListener* listener) override;
    void show(const std::string& placementId, AdsShowListener* listener) override;
    // Counts for loads started from now on. An ad loaded with the flag off is still shown as
    // personalized after it is turned on, since show() uses the value stored at load.
    void setNonPersonalizedAds(bool on) override { nonPersonalized_ = on; }
    bool nonPersonalizedAds() const { return nonPersonalized_; }
    void setBannerPosition(AdsBannerPosition position) override { bannerPosition_ = position; }
    void showBanner(const std::string& placementId) override;
    void hideBanner(bool destroy) override;
    // Expects the address of the whole object, as keyOf() computes it; a pointer to one of several
    // listener bases may differ and would match nothing.
    void forget(const void* listener) override { service_.forget(listener); }

    bool placementLoaded(const std::string& id) const;
    // Kept as two flags so that hiding does not lose the loaded banner, and a load that ends after
    // hideBanner() does not bring it back.
    bool bannerOnScreen() const { return bannerWanted_ && bannerLoaded_; }
    AdsBannerPosition bannerPosition() const { return bannerPosition_; }
    const std::string& bannerPlacement() const { return bannerPlacement_; }

private:
    // Off and Failed accept initialize(); Starting and Ready ignore it.
    enum class State { Off, Starting, Ready, Failed };
    TestAdService& service_;
    State state_ = State::Off;
    std::map<std::string, bool> loaded_;  // placement -> an ad is loaded and not shown
    std::map<std::string, bool> loadedNonPersonalized_;  // placement -> the consent setting of its load
    bool nonPersonalized_ = false;
    AdsBannerPosition bannerPosition_ = AdsBannerPosition::BOTTOM_CENTER;
    // The placement last asked for; it changes before that banner has loaded.
    std::string bannerPlacement_;
    bool bannerWanted_ = false;
    bool bannerLoaded_ = false;
};

}  // namespace eng
