/*
 * Simulates two ad networks locally, with outcomes taken from the test settings instead of a
 * server. A load copies its unit's settings, waits for the configured latency in the service, then
 * reports an error or a filled ad. Showing hands a Presentation to the service, whose end and
 * click callbacks queue further events for the game. Network A reports through std::function
 * members of the ad object, network B through raw listener pointers that also serve as keys for
 * dropping queued calls. Network B must reach its Ready state before it loads or shows, while
 * network A's loads look only at the settings.
 */
#include "engine/ads/TestNetworks.h"

#include <cstdlib>

#include "engine/core/Log.h"

namespace eng {

namespace {

// Domain given to the AdErrors built here; it appears in AdError::description().
constexpr const char* kDomain = "ads.test";

// A load error from its setting: a number is the code; the names map to
// the network's codes (0 internal, 1 invalid request, 2 network, 3 no fill).
AdError loadErrorA(const std::string& setting) {
    char* end = nullptr;
    // strtol leaves end at the first character it could not read, so only a setting that is a
    // number throughout passes the next test. "3" gives code 3 with "Test load error 3.", while
    // "3x" falls through to the names and ends as code 0. The empty() test is needed because an
    // empty string also leaves end at the terminator and would count as a number.
    long code = std::strtol(setting.c_str(), &end, 10);
    if (end && *end == 0 && !setting.empty()) return {static_cast<int>(code), kDomain, "Test load error " + setting + "."};
    if (setting == "invalid") return {1, kDomain, "Invalid request."};
    if (setting == "network") return {2, kDomain, "Network error."};
    if (setting == "nofill") return {3, kDomain, "No fill."};
    return {0, kDomain, "Internal error."};
}

// Network B has its own error set, so the settings map differently from loadErrorA. "3" and "1"
// work like "nofill" and "invalid", but other numbers are not parsed: "2" gives INTERNAL_ERROR, as
// does "network". "timeout" and "init" have a meaning only here.
AdsLoadError loadErrorB(const std::string& setting) {
    if (setting == "nofill" || setting == "3") return AdsLoadError::NO_FILL;
    if (setting == "timeout") return AdsLoadError::TIMEOUT;
    if (setting == "invalid" || setting == "1") return AdsLoadError::INVALID_ARGUMENT;
    if (setting == "init") return AdsLoadError::INITIALIZE_FAILED;
    return AdsLoadError::INTERNAL_ERROR;
}

// The text serves both as the overlay's title and in responseInfo(). The switch has no default, so
// a compiler can warn when a new format is left out; the last return covers values outside the
// enum.
const char* formatTitle(FullScreenAd::Format f) {
    switch (f) {
    case FullScreenAd::Format::Interstitial: return "Interstitial";
    case FullScreenAd::Format::Rewarded: return "Rewarded";
    case FullScreenAd::Format::AppOpen: return "App open";
    }
    return "Ad";
}

}  // namespace

// A no-fill error from network A reads "Code: 3, Domain: ads.test, Message: No fill."
std::string AdError::description() const {
    return "Code: " + std::to_string(code) + ", Domain: " + domain + ", Message: " + message;
}

// The name() overloads return views of string literals, so the result stays valid for the whole
// run. A value outside the enum reads as UNKNOWN.
std::string_view name(AdsInitializationError e) {
    switch (e) {
    case AdsInitializationError::UNKNOWN: return "UNKNOWN";
    case AdsInitializationError::INTERNAL_ERROR: return "INTERNAL_ERROR";
    case AdsInitializationError::INVALID_ARGUMENT: return "INVALID_ARGUMENT";
    case AdsInitializationError::AD_BLOCKER_DETECTED: return "AD_BLOCKER_DETECTED";
    }
    return "UNKNOWN";
}

std::string_view name(AdsLoadError e) {
    switch (e) {
    case AdsLoadError::UNKNOWN: return "UNKNOWN";
    case AdsLoadError::INITIALIZE_FAILED: return "INITIALIZE_FAILED";
    case AdsLoadError::INTERNAL_ERROR: return "INTERNAL_ERROR";
    case AdsLoadError::INVALID_ARGUMENT: return "INVALID_ARGUMENT";
    case AdsLoadError::NO_FILL: return "NO_FILL";
    case AdsLoadError::TIMEOUT: return "TIMEOUT";
    }
    return "UNKNOWN";
}

std::string_view name(AdsShowError e) {
    switch (e) {
    case AdsShowError::UNKNOWN: return "UNKNOWN";
    case AdsShowError::NOT_INITIALIZED: return "NOT_INITIALIZED";
    case AdsShowError::NOT_READY: return "NOT_READY";
    case AdsShowError::VIDEO_PLAYER_ERROR: return "VIDEO_PLAYER_ERROR";
    case AdsShowError::INVALID_ARGUMENT: return "INVALID_ARGUMENT";
    case AdsShowError::NO_CONNECTION: return "NO_CONNECTION";
    case AdsShowError::ALREADY_SHOWING: return "ALREADY_SHOWING";
    case AdsShowError::INTERNAL_ERROR: return "INTERNAL_ERROR";
    case AdsShowError::TIMEOUT: return "TIMEOUT";
    }
    return "UNKNOWN";
}

std::string_view name(AdsShowCompletionState s) {
    switch (s) {
    case AdsShowCompletionState::COMPLETED: return "COMPLETED";
    case AdsShowCompletionState::SKIPPED: return "SKIPPED";
    case AdsShowCompletionState::UNKNOWN: return "UNKNOWN";
    }
    return "UNKNOWN";
}

// ---------------------------------------------------------------- network A

TestFullScreenAd::TestFullScreenAd(TestAdService& service, Format format, std::string unitId, TestAdUnit unit,
                                   bool nonPersonalized)
    : service_(service), format_(format), unitId_(std::move(unitId)), unit_(std::move(unit)),
      nonPersonalized_(nonPersonalized) {}

// The format is written as its display title, so an app-open ad reads "App open" and not the
// enumerator's name.
std::string TestFullScreenAd::responseInfo() const {
    return "{ \"adapter\": \"LocalTestAdapter\", \"unit\": \"" + unitId_ + "\", \"format\": \"" + formatTitle(format_) + "\" }";
}

// The queued call holds the ad weakly, so a waiting event does not keep it alive, and an ad
// released before the queue runs gets no event. weak_from_this() needs an ad owned by a
// shared_ptr; without one, lock() returns null and the event is dropped.
template <class F>
void TestFullScreenAd::event(F&& call) {
    std::weak_ptr<TestFullScreenAd> self = weak_from_this();
    // The null key ties the call to no listener. What drops it is the test inside, which runs when
    // the event is delivered and so also sees a destroy() made after queueing.
    service_.post(nullptr, [self, call = std::forward<F>(call)]() {
        auto ad = self.lock();
        if (ad && !ad->destroyed_) call(*ad);
    });
}

// Shows the ad at most once. A destroyed ad only logs, since event() would drop its failure
// callback anyway; the other refusals reach OnAdFullScreenContentFailed with code 1 (already
// shown), 3 (forced by the setting) or 2 (another ad is showing). These codes belong to showing
// and differ in meaning from the load codes in loadErrorA.
void TestFullScreenAd::show(std::function<void(const AdReward&)> onReward) {
    if (destroyed_) {
        Log::error("test ads: show() on a destroyed ad of " + unitId_ + " ignored");
        return;
    }
    // Failures go through the queue like the other events, so the game handles them after show()
    // has returned.
    auto fail = [this](AdError e) {
        event([e](TestFullScreenAd& ad) {
            if (ad.OnAdFullScreenContentFailed) ad.OnAdFullScreenContentFailed(e);
        });
    };
    if (shown_) return fail({1, kDomain, "The ad has already been shown."});
    // Set before the remaining checks, so an attempt that fails to open still uses the ad up: a
    // second show() reports code 1.
    shown_ = true;
    if (unit_.showFail) return fail({3, kDomain, "The ad failed to open (test setting)."});
    auto p = std::make_unique<TestAdService::Presentation>();
    p->network = 'a';
    p->unit = unitId_;
    p->title = formatTitle(format_);
    p->rewarded = format_ == Format::Rewarded;
    p->length = unit_.length;
    p->closeAfter = unit_.closeAfter;
    p->skipAfter = -1;  // network A's ads close, they do not skip
    p->nonPersonalized = nonPersonalized_;
    // The unit's own card wins; the network's card is the fallback and is read now, not at load
    // time.
    p->card = unit_.card.empty() ? service_.settings().a.card : unit_.card;
    // The end and click callbacks hold the ad strongly, so it lives as long as the presentation
    // keeps them, even if the game drops its own pointer while the ad is on screen.
    std::shared_ptr<TestFullScreenAd> self = shared_from_this();
    // The reward is queued before the closed event, so a game that cleans up on closing has
    // already been paid. A rewarded ad closed early arrives with completed false and queues only
    // the closed event.
    p->onEnd = [self, onReward](bool completed, bool) {
        if (self->format_ == Format::Rewarded && completed && onReward) {
            self->event([onReward](TestFullScreenAd&) { onReward(AdReward{"reward", 1}); });
        }
        self->event([](TestFullScreenAd& ad) {
            if (ad.OnAdFullScreenContentClosed) ad.OnAdFullScreenContentClosed();
        });
    };
    p->onClick = [self] {
        self->event([](TestFullScreenAd& ad) {
            if (ad.OnAdClicked) ad.OnAdClicked();
        });
    };
    // Opened, impression and paid are queued, in that order, only once the service has accepted
    // the presentation. A refused ad reports its failure and none of them.
    if (!service_.present(std::move(p))) return fail({2, kDomain, "Another ad is showing."});
    const AdValue value{unit_.paid, unit_.currency};
    event([](TestFullScreenAd& ad) {
        if (ad.OnAdFullScreenContentOpened) ad.OnAdFullScreenContentOpened();
    });
    event([](TestFullScreenAd& ad) {
        if (ad.OnAdImpressionRecorded) ad.OnAdImpressionRecorded();
    });
    event([value](TestFullScreenAd& ad) {
        if (ad.OnAdPaid) ad.OnAdPaid(value);
    });
}

// The request is not used; the unit's settings alone decide the result. The load is keyed by this
// view, so destroy() can drop it. A failed load has no callback and leaves loaded_ as it was, so a
// banner loaded earlier stays loaded.
void TestBannerView::loadAd(const AdRequest&) {
    if (destroyed_) return;
    TestAdUnit u = service_.settings().a.unit(unitId_);
    service_.startLoad(this, u.latency, [this, u] {
        if (destroyed_) return;
        // The fill is drawn only if no error is set, so a forced error does not use up a draw.
        if (u.loadError.empty() && service_.drawFill(u.fill)) {
            loaded_ = true;
            service_.refreshBanners();
        }
    });
}

void TestBannerView::show() {
    shown_ = true;
    service_.refreshBanners();
}

// May be called while a load is running: the load still sets loaded_, but isShown() stays false
// until show().
void TestBannerView::hide() {
    shown_ = false;
    service_.refreshBanners();
}

// The flag is set first so that the refresh at the end already sees the view as not shown. The
// pending load captured a raw pointer to this view, which is why its key is forgotten here. The
// network's list lets go of the view at the next createBannerView().
void TestBannerView::destroy() {
    destroyed_ = true;
    service_.forget(this);
    service_.refreshBanners();
}

// Answers without looking at the parameters: consent is not required, and the error pointer is
// null. With a service the answer is queued under this object's key; without one, done runs before
// update() returns.
void LocalConsentService::update(const ConsentRequestParameters&, std::function<void(const AdError*)> done) {
    auto answer = [this, done] {
        status_ = ConsentStatus::NotRequired;
        if (done) done(nullptr);
    };
    if (service_) service_->post(this, answer);
    else answer();
}

void LocalConsentService::loadForm(std::function<void(std::shared_ptr<ConsentForm>, const AdError*)> done) {
    auto answer = [done] {
        // The error lives on the stack of the answer, so the callback must copy it if it wants to
        // keep it.
        AdError e{1, kDomain, "No consent form is available."};
        if (done) done(nullptr, &e);
    };
    if (service_) service_->post(this, answer);
    else answer();
}

// Only the device ids are kept, for testDevices(); they have no effect on the loads here.
void TestNetworkA::setRequestConfiguration(const RequestConfiguration& config) {
    testDevices_ = config.testDeviceIds;
}

// The latency is taken now, but the outcome is read from the settings when the wait ends, so a
// change made in between counts. onComplete is called for a failed start too; the game sees the
// failure in the adapters' states.
void TestNetworkA::initialize(std::function<void(const InitializationStatus&)> onComplete) {
    const TestAdNetwork& n = service_.settings().a;
    service_.startLoad(nullptr, n.initLatency, [this, onComplete] {
        const TestAdNetwork& net = service_.settings().a;
        InitializationStatus status;
        status.valid = net.adaptersValid;
        status.adapters = net.adapters;
        // Changes the copies in status, so the configured adapters keep their own states for a
        // later initialize().
        if (net.initFails)
            for (auto& a : status.adapters) {
                a.state = AdapterState::NotReady;
                a.description = "Initialization failed (test setting).";
            }
        initialized_ = !net.initFails;
        if (onComplete) onComplete(status);
    });
}

// The size is not used, and the view starts no load by itself: the caller has to call loadAd(). A
// view destroyed after this call stays in banners until the next one, so code that walks the list
// must check destroyed() or isShown().
std::shared_ptr<BannerView> TestNetworkA::createBannerView(const std::string& unitId, BannerSize, BannerAnchor anchor) {
    // Views that were destroyed are dropped here.
    std::erase_if(banners, [](const std::shared_ptr<TestBannerView>& v) { return v->destroyed(); });
    auto view = std::make_shared<TestBannerView>(service_, unitId, anchor);
    banners.push_back(view);
    return view;
}

// Common path of the three public loaders. The unit's settings and the consent flag are copied at
// the call, so later changes to them do not reach a running load. The callback gets either an ad
// and a null error, or a null ad and an error that is valid only during the call. The first
// matching cause wins: empty id, failed network, forced error, then the fill draw.
void TestNetworkA::load(FullScreenAd::Format format, const std::string& unitId, const AdRequest& request,
                        AdLoadCallback done) {
    TestAdUnit u = service_.settings().a.unit(unitId);
    const bool npa = request.nonPersonalizedAds;
    service_.startLoad(nullptr, u.latency, [this, format, unitId, u, npa, done] {
        // Without a callback nobody could receive the ad, so the load ends before it uses a fill
        // draw.
        if (!done) return;
        AdError e;
        if (unitId.empty()) {
            e = {1, kDomain, "Invalid request: the ad unit identifier is empty."};
        } else if (service_.settings().a.initFails) {
            e = {0, kDomain, "Internal error: the ad network did not start (test setting)."};
        } else if (!u.loadError.empty()) {
            e = loadErrorA(u.loadError);
        } else if (service_.drawFill(u.fill)) {
            // Must be a shared_ptr, because the ad's show() and event() take pointers to
            // themselves from it.
            done(std::make_shared<TestFullScreenAd>(service_, format, unitId, u, npa), nullptr);
            return;
        } else {
            e = {3, kDomain, "No fill."};
        }
        done(nullptr, &e);
    });
}

void TestNetworkA::loadInterstitial(const std::string& unitId, const AdRequest& request, AdLoadCallback done) {
    load(FullScreenAd::Format::Interstitial, unitId, request, std::move(done));
}

void TestNetworkA::loadRewarded(const std::string& unitId, const AdRequest& request, AdLoadCallback done) {
    load(FullScreenAd::Format::Rewarded, unitId, request, std::move(done));
}

void TestNetworkA::loadAppOpen(const std::string& unitId, const AdRequest& request, AdLoadCallback done) {
    load(FullScreenAd::Format::AppOpen, unitId, request, std::move(done));
}

// ---------------------------------------------------------------- network B

namespace {
// Queued calls are keyed by the listening object itself (one object often
// listens for all three kinds), so forget(object) finds them all.
template <class L>
const void* keyOf(const L* listener) {
    // dynamic_cast to void pointer yields the address of the whole object. An object that
    // implements several listener interfaces has a different address for each base, and this
    // brings them back to one key.
    return listener ? dynamic_cast<const void*>(listener) : nullptr;
}
}  // namespace

bool TestNetworkB::isSupported() const { return service_.settings().b.supported; }

// A platform name in the settings replaces the real system's name.
std::string TestNetworkB::platformName() const {
    const std::string& set = service_.settings().b.platform;
    return set.empty() ? TestAdNetwork::systemName() : set;
}

// Moves the state from Off or Failed to Starting, and after the latency to Ready or Failed, so a
// failed start can be tried again. A call while Starting or Ready is only logged, and its listener
// hears nothing. An empty game id is reported after the wait, like the other failures. testMode
// affects only the log line.
void TestNetworkB::initialize(const std::string& gameId, bool testMode, AdsInitializationListener* listener) {
    if (state_ == State::Starting || state_ == State::Ready) {
        Log::info("test ads: network B is already initialising; the second initialisation is ignored");
        return;
    }
    state_ = State::Starting;
    Log::info(std::string("test ads: network B starts for game ") + gameId + (testMode ? " in test mode" : ""));
    service_.startLoad(keyOf(listener), service_.settings().b.initLatency, [this, gameId, listener] {
        if (gameId.empty()) {
            state_ = State::Failed;
            if (listener) listener->OnInitializationFailed(AdsInitializationError::INVALID_ARGUMENT, "The game id is empty.");
        } else if (service_.settings().b.initFails || !isSupported()) {
            state_ = State::Failed;
            if (listener)
                listener->OnInitializationFailed(AdsInitializationError::INTERNAL_ERROR,
                                                 "Initialization failed (test setting).");
        } else {
            // The state changes before the listener is told, so a load() made from inside the
            // callback is accepted.
            state_ = State::Ready;
            if (listener) listener->OnInitializationComplete();
        }
    });
}

// Looks up with find() so that asking about an unknown placement adds no entry. An entry holding
// false is a placement whose ad has been used.
bool TestNetworkB::placementLoaded(const std::string& id) const {
    auto it = loaded_.find(id);
    return it != loaded_.end() && it->second;
}

// Before the network is Ready the failure is queued at once, without the unit's latency. Otherwise
// settings and consent are copied now and the result follows later. A placement holds one ad:
// loading again replaces the consent setting and does not add a second ad, and a failed load
// leaves an ad loaded earlier in place.
void TestNetworkB::load(const std::string& placementId, AdsLoadListener* listener) {
    if (state_ != State::Ready) {
        service_.post(keyOf(listener), [placementId, listener] {
            if (listener)
                listener->OnAdsFailedToLoad(placementId, AdsLoadError::INITIALIZE_FAILED, "The ad network is not initialized.");
        });
        return;
    }
    TestAdUnit u = service_.settings().b.unit(placementId);
    const bool npa = nonPersonalized_;
    service_.startLoad(keyOf(listener), u.latency, [this, placementId, listener, u, npa] {
        // A forced error comes before the empty-id check, the reverse of network A's order.
        if (!u.loadError.empty()) {
            if (listener) listener->OnAdsFailedToLoad(placementId, loadErrorB(u.loadError), "Load error (test setting).");
        } else if (placementId.empty()) {
            if (listener) listener->OnAdsFailedToLoad(placementId, AdsLoadError::INVALID_ARGUMENT, "The placement id is empty.");
        } else if (!service_.drawFill(u.fill)) {
            if (listener) listener->OnAdsFailedToLoad(placementId, AdsLoadError::NO_FILL, "No fill for placement " + placementId + ".");
        } else {
            loaded_[placementId] = true;
            loadedNonPersonalized_[placementId] = npa;
            if (listener) listener->OnAdsAdLoaded(placementId);
        }
    });
}

// The order of the checks decides what happens to the ad. Refusals for a network or placement that
// is not ready, or for another ad on screen, leave loaded_ alone, so the game can try again
// without a new load. The forced player failure comes after the ad is marked as used, so it costs
// the ad.
void TestNetworkB::show(const std::string& placementId, AdsShowListener* listener) {
    auto fail = [this, placementId, listener](AdsShowError e, std::string message) {
        service_.post(keyOf(listener), [placementId, listener, e, message] {
            if (listener) listener->OnAdsShowFailure(placementId, e, message);
        });
    };
    if (state_ != State::Ready) return fail(AdsShowError::NOT_INITIALIZED, "The ad network is not initialized.");
    if (!placementLoaded(placementId)) return fail(AdsShowError::NOT_READY, "Placement " + placementId + " is not ready.");
    if (service_.showing()) return fail(AdsShowError::ALREADY_SHOWING, "Another ad is showing.");
    loaded_[placementId] = false;
    TestAdUnit u = service_.settings().b.unit(placementId);
    if (u.showFail) return fail(AdsShowError::VIDEO_PLAYER_ERROR, "The video player failed (test setting).");
    auto p = std::make_unique<TestAdService::Presentation>();
    p->network = 'b';
    p->unit = placementId;
    // Any other kind is shown as an interstitial.
    p->rewarded = u.kind == "rewarded";
    p->title = p->rewarded ? "Rewarded" : "Interstitial";
    p->length = u.length;
    p->closeAfter = u.closeAfter;
    // A rewarded ad cannot be skipped; -1 turns skipping off, as for network A.
    p->skipAfter = p->rewarded ? -1 : u.skipAfter;
    p->nonPersonalized = loadedNonPersonalized_[placementId];
    p->card = u.card.empty() ? service_.settings().b.card : u.card;
    // The callbacks capture the service, not this network, as posting is all they need. keyOf()
    // reads through the raw listener pointer when the ad ends or is clicked, so the listener must
    // still exist then.
    TestAdService* s = &service_;
    p->onEnd = [s, placementId, listener](bool completed, bool) {
        // An ad that ends early counts as SKIPPED, whatever its kind.
        const AdsShowCompletionState state = completed ? AdsShowCompletionState::COMPLETED : AdsShowCompletionState::SKIPPED;
        s->post(keyOf(listener), [placementId, listener, state] {
            if (listener) listener->OnAdsShowComplete(placementId, state);
        });
    };
    p->onClick = [s, placementId, listener] {
        s->post(keyOf(listener), [placementId, listener] {
            if (listener) listener->OnAdsShowClick(placementId);
        });
    };
    service_.present(std::move(p));
    service_.post(keyOf(listener), [placementId, listener] {
        if (listener) listener->OnAdsShowStart(placementId);
    });
}

// A banner already loaded for the same placement just becomes visible again. Otherwise the old one
// is dropped at once, so it is not reported under the new placement's name while the load runs.
void TestNetworkB::showBanner(const std::string& placementId) {
    bannerWanted_ = true;
    if (bannerLoaded_ && placementId == bannerPlacement_) {
        service_.refreshBanners();
        return;
    }
    bannerPlacement_ = placementId;
    bannerLoaded_ = false;
    TestAdUnit u = service_.settings().b.unit(placementId);
    service_.startLoad(this, u.latency, [this, u] {
        // The state is tested when the load ends, so a banner requested while the network is still
        // starting appears if it is Ready by then. A failure is not reported; the banner just
        // stays off screen.
        if (state_ == State::Ready && u.loadError.empty() && service_.drawFill(u.fill)) bannerLoaded_ = true;
        service_.refreshBanners();
    });
}

// Without destroy the banner stays loaded, and the next showBanner() for that placement needs no
// new load. With destroy it has to load again.
void TestNetworkB::hideBanner(bool destroy) {
    bannerWanted_ = false;
    if (destroy) bannerLoaded_ = false;
    service_.refreshBanners();
}

}  // namespace eng
