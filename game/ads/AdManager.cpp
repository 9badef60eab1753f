/*
 * Takes full-screen ads of four kinds through one cycle: load() asks the network, onLoaded() puts
 * the answer in the kind's held slot and hooks its events, showHeld() also records it in
 * onScreen_, and onShowEnded() clears that record and loads again if needed. The held slot and
 * onScreen_ can name the same ad or two different ones, and comparing them decides whether an ad
 * may be destroyed. Loads asked for before consent are parked per kind and run by one sequence.
 * start() has to find the network first; without it, loads end after their log line.
 */
#include "game/ads/AdManager.h"

#include <utility>

#include "engine/ads/AdServices.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/ads/RewardDispatch.h"
#include "game/services/GDPRScript.h"
#include "game/state/GameLoader.h"

AdManager* AdManager::instance = nullptr;

namespace {
// The comma expression registers the reset during static initialisation and then yields true, just
// to give the constant a value.
[[maybe_unused]] const bool kResetRegistered =
    (eng::World::registerStaticReset([] { AdManager::instance = nullptr; }), true);

// The log texts of one full-screen kind. The two interstitial kinds share theirs.
struct KindTexts {
    const char* loading;
    const char* failed;   // error log, followed by the error's description
    const char* loaded;   // followed by the load response's description
    const char* paid;     // "... paid {0} {1}."
    const char* impression;
    const char* clicked;
    const char* opened;
    const char* closed;
    const char* openFailed;  // error log, followed by the error's description
};

// The tables are filled by position, so their strings must keep the field order of KindTexts; two
// swapped strings would still compile and log the wrong event.
constexpr KindTexts kInterstitialTexts{
    "Loading the interstitial ad.", "interstitial ad failed to load an ad with error : ",
    "Interstitial ad loaded with response : ", "Interstitial ad paid ", "Interstitial ad recorded an impression.",
    "Interstitial ad was clicked.", "Interstitial ad full screen content opened.",
    "Interstitial ad full screen content closed.", "Interstitial ad failed to open full screen content with error : "};
constexpr KindTexts kRewardedTexts{
    "Loading the rewarded ad.", "Rewarded ad failed to load an ad with error : ",
    "Rewarded ad loaded with response : ", "Rewarded ad paid ", "Rewarded ad recorded an impression.",
    "Rewarded ad was clicked.", "Rewarded ad full screen content opened.", "Rewarded ad full screen content closed.",
    "Rewarded ad failed to open full screen content with error : "};
constexpr KindTexts kAppOpenTexts{
    "Loading the app open ad.", "app open ad failed to load an ad with error : ",
    "App open ad loaded with response : ", "App open ad paid ", "App open ad recorded an impression.",
    "App open ad was clicked.", "App open ad full screen content opened.", "App open ad full screen content closed.",
    "App open ad failed to open full screen content with error : "};

// The result refers to a constant with static lifetime, so event handlers can keep the reference
// as long as they like.
const KindTexts& textsOf(AdManager::Kind k) {
    switch (k) {
    case AdManager::Kind::Rewarded: return kRewardedTexts;
    case AdManager::Kind::AppOpen: return kAppOpenTexts;
    default: return kInterstitialTexts;
    }
}

// Index into onScreen_ and waitingForConsent_. The kinds run from 0 (Interstitial) to 3 (AppOpen),
// which fills both arrays of four; a fifth kind needs both to grow.
size_t slot(AdManager::Kind k) { return static_cast<size_t>(k); }
}  // namespace

// ---------------------------------------------------------------- start-up

void AdManager::awake() { gameObject().dontDestroyOnLoad(); }

void AdManager::start() {
    instance = this;
    auto* services = world().findSystem<eng::AdServices>();
    network_ = services ? &services->networkA() : nullptr;
    if (!network_) {
        eng::Log::error("AdManager: no ad network A service runs; no network A ads this run");
    } else {
        network_->setRequestConfiguration(eng::RequestConfiguration{{testDeviceId}});
        // The callback captures a raw `this`, so it also carries this weak pointer and tests it
        // before touching the manager, which may be destroyed by the time the network answers.
        std::weak_ptr<bool> alive = alive_;
        network_->initialize([this, alive](const eng::InitializationStatus& status) {
            if (!alive.expired()) onInitialized(status);
        });
    }
    // Scheduled whether or not a network was found, so the consent flow starts in either case.
    invoke([this] { startLoadingads(); }, kConsentDelay);
}

void AdManager::onDestroy() {
    alive_.reset();  // queued network callbacks find the manager gone
    for (eng::FullScreenAdPtr* ad : {&_interstitialAd, &_rewardedAd, &_loadinginterstitialAd, &appOpenAd})
        if (*ad) (*ad)->destroy();
    // An ad on screen may already have left its held slot, because load() drops it there without
    // destroying it; the loop above would miss it.
    for (eng::FullScreenAdPtr& ad : onScreen_)
        if (ad) ad->destroy();
    if (_bannerView) _bannerView->destroy();
    // Clears the pointer only while it still names this manager, so another one that has started
    // since stays reachable.
    if (instance == this) instance = nullptr;
}

void AdManager::onInitialized(const eng::InitializationStatus& status) {
    if (!status.valid) {
        eng::Log::error("AdManager: the adapter status map cannot be read; the ads load on their next request");
        return;
    }
    for (const eng::AdapterStatus& a : status.adapters)
        eng::Log::info("Adapter: " + a.name + (a.state == eng::AdapterState::Ready ? " is initialized." : " not ready."));
    // If consent is still open, load() parks these three requests. The app-open ad is left out, as
    // it is loaded on request.
    LoadInterstitialAd();
    LoadInterstitialAd_forloading();
    LoadRewardedAd();
}

void AdManager::startLoadingads() {
    // The loads wait for the flow's say (GDPRScript::adsMayLoad); without the
    // consent component they go ahead as usual.
    if (GDPRScript::gdpr) GDPRScript::gdpr->showConsentform();
}

// One periodic reload for the run, however often the configuration asks for it.
void AdManager::StartCheckAds() {
    // Without this check a second call would start a second endless loop beside the first.
    if (checkingAds()) {
        eng::Log::info("AdManager: the periodic ad check already runs");
        return;
    }
    checkAds_ = startSequence(LoadAds());
}

// The handle stays set once assigned, so the world is asked whether its sequence still runs.
bool AdManager::checkingAds() const { return checkAds_ && world().sequenceRunning(checkAds_.id); }

bool AdManager::rewardedOnScreen() const { return onScreen_[slot(Kind::Rewarded)] != nullptr; }

bool AdManager::anyOnScreen() const {
    for (const eng::FullScreenAdPtr& ad : onScreen_)
        if (ad) return true;
    return false;
}

// Only logs the new state; no ad is loaded or shown from here.
void AdManager::OnAppStateChanged(std::string_view state) {
    eng::Log::info("App State changed to : " + std::string(state));
}

eng::Sequence AdManager::LoadAds() {
    for (;;) {
        // The period counts from the end of the previous check. With an ad on screen from second
        // 35 to second 60, the first check comes at about 60 instead of 40, and the next at about
        // 100.
        co_await eng::waitSeconds(kReloadPeriod);
        // A tick while an ad of ours is on screen waits for it to go: the ad
        // on screen is not "not ready", and its close reloads its kind.
        co_await eng::waitUntil([this] { return !anyOnScreen(); });
        // A load still in flight counts as not ready too, so two requests of a kind can overlap;
        // onLoaded() settles which ad is kept.
        if (!ready(Kind::Interstitial)) LoadInterstitialAd();
        if (!ready(Kind::Rewarded)) LoadRewardedAd();
        if (GameLoader::switchOn(GameLoader::loadingadenable) && !ready(Kind::LoadingInterstitial))
            LoadInterstitialAd_forloading();
    }
}

// ---------------------------------------------------------------- loading

eng::FullScreenAdPtr& AdManager::held(Kind k) {
    // Hands out the slot itself, not a copy, so load() and onLoaded() can empty or replace it
    // through the reference.
    switch (k) {
    case Kind::Interstitial: return _interstitialAd;
    case Kind::LoadingInterstitial: return _loadinginterstitialAd;
    case Kind::Rewarded: return _rewardedAd;
    case Kind::AppOpen: break;
    }
    return appOpenAd;
}

const std::string& AdManager::unitOf(Kind k) const {
    switch (k) {
    case Kind::Interstitial: return Interstitialunitid;
    case Kind::LoadingInterstitial: return InterstitialLoadingunitid;
    case Kind::Rewarded: return _rewardedadUnitId;
    case Kind::AppOpen: break;
    }
    return _appopenadUnitId;
}

bool AdManager::ready(Kind k) const {
    // held() is not const because it returns a writable slot; the cast is used for reading only.
    // An empty slot and an ad that cannot be shown both count as not ready.
    const eng::FullScreenAdPtr& ad = const_cast<AdManager*>(this)->held(k);
    return ad && ad->canShowAd();
}

// A new request: no keywords, the consent answer as the network's setting
// for non-personalised ads.
eng::AdRequest AdManager::newRequest() const {
    eng::AdRequest request;
    // Asked anew for each request, so a changed consent answer applies from the next load on.
    request.nonPersonalizedAds = !GDPRScript::personalisedAds();
    return request;
}

void AdManager::waitForConsent(Kind k) {
    // A flag, not a queue: two interstitial requests and one rewarded request made before consent
    // end as one load of each kind, run by a single sequence.
    waitingForConsent_[slot(k)] = true;
    if (consentWaitStarted_) return;
    consentWaitStarted_ = true;
    eng::Log::info("AdManager: the ads wait for the consent flow");
    startSequence(loadAfterConsent());
}

eng::Sequence AdManager::loadAfterConsent() {
    co_await eng::waitUntil([] { return GDPRScript::adsMayLoad(); });
    // Cleared before the loads run: if load() finds consent closed again, it parks the kind and
    // must be able to start a new wait.
    consentWaitStarted_ = false;
    // The flag is taken down before load() is called, so a kind that load() parks again keeps its
    // new flag.
    for (Kind k : {Kind::Interstitial, Kind::LoadingInterstitial, Kind::Rewarded, Kind::AppOpen})
        if (std::exchange(waitingForConsent_[slot(k)], false)) load(k);
}

void AdManager::load(Kind k) {
    // Returns before the slot is touched, so an ad already held stays available while the kind
    // waits.
    if (!GDPRScript::adsMayLoad()) return waitForConsent(k);  // no ad before the consent flow's say
    eng::FullScreenAdPtr& ad = held(k);
    if (ad) {
        // An ad on screen is never destroyed here: it stays in onScreen_
        // until it closes, with its close and its reward.
        if (onScreen_[slot(k)] != ad) ad->destroy();
        // From here the kind has no held ad until an answer arrives, so ready() is false in the
        // meantime.
        ad.reset();
    }
    eng::Log::info(textsOf(k).loading);
    if (!network_) return;
    std::weak_ptr<bool> alive = alive_;
    // An ad that arrives after the manager is gone has no slot to go to, so it is destroyed here.
    auto done = [this, alive, k](eng::FullScreenAdPtr loaded, const eng::AdError* error) {
        if (alive.expired()) {
            if (loaded) loaded->destroy();
            return;
        }
        onLoaded(k, std::move(loaded), error);
    };
    const eng::AdRequest request = newRequest();
    // The loading interstitial takes the last branch: it is an ordinary interstitial request that
    // differs only in its unit.
    if (k == Kind::Rewarded) network_->loadRewarded(unitOf(k), request, done);
    else if (k == Kind::AppOpen) network_->loadAppOpen(unitOf(k), request, done);
    else network_->loadInterstitial(unitOf(k), request, done);
}

void AdManager::onLoaded(Kind k, eng::FullScreenAdPtr ad, const eng::AdError* error) {
    const KindTexts& t = textsOf(k);
    // A failure leaves the slot as it is and schedules no retry; the kind waits for its next load
    // request.
    if (error || !ad) {
        eng::Log::error(std::string(t.failed) + (error ? error->description() : std::string("no ad and no error")));
        return;
    }
    eng::FullScreenAdPtr& slotAd = held(k);
    // Two loads were in flight: the later answer replaces the earlier, which
    // is destroyed unless it is on screen (then it stays until it closes).
    if (slotAd && onScreen_[slot(k)] != slotAd) slotAd->destroy();
    // Has to read the response before the move below, which leaves `ad` empty.
    eng::Log::info(std::string(t.loaded) + ad->responseInfo());
    slotAd = std::move(ad);
    if (k == Kind::Interstitial) IsInterstitalLoaded = true;
    if (k == Kind::LoadingInterstitial) IsInterstitialLoadedforLoading = true;
    if (k == Kind::Rewarded) IsRewardedLoaded = true;
    RegisterEventHandlers(k, *slotAd);
}

void AdManager::RegisterEventHandlers(Kind k, eng::FullScreenAd& ad) {
    const KindTexts& t = textsOf(k);
    std::weak_ptr<bool> alive = alive_;
    // A raw pointer, used only to recognise the ad later; an owning copy inside the ad's own
    // handlers would keep the ad alive through itself.
    eng::FullScreenAd* self = &ad;
    ad.OnAdPaid = [&t](const eng::AdValue& v) {
        eng::Log::info(std::string(t.paid) + std::to_string(v.value) + " " + v.currencyCode + ".");
    };
    ad.OnAdImpressionRecorded = [&t] { eng::Log::info(t.impression); };
    ad.OnAdClicked = [&t] { eng::Log::info(t.clicked); };
    ad.OnAdFullScreenContentOpened = [&t] { eng::Log::info(t.opened); };
    ad.OnAdFullScreenContentClosed = [this, alive, k, self, &t] {
        eng::Log::info(t.closed);
        // The log line needs only static text and runs regardless; the call into the manager is
        // guarded.
        if (!alive.expired()) onShowEnded(k, self);
    };
    ad.OnAdFullScreenContentFailed = [this, alive, k, self, &t](const eng::AdError& e) {
        eng::Log::error(std::string(t.openFailed) + e.description());
        if (!alive.expired()) onShowEnded(k, self);
    };
}

// An ad closed or failed to open: it is done. Its kind is reloaded, unless
// an ad loaded while it was on screen is held and ready.
void AdManager::onShowEnded(Kind k, eng::FullScreenAd* ad) {
    eng::FullScreenAdPtr& shown = onScreen_[slot(k)];
    // Only the ad recorded as shown clears the record, so an event from another ad of this kind
    // leaves it alone.
    if (shown.get() == ad) {
        if (k == Kind::Rewarded) rewardOwed_ = false;  // its reward, if any, came before the close
        // When the held slot still names this ad, destroying it is left to load() below, which no
        // longer finds it on screen.
        if (held(k) != shown) shown->destroy();
        shown.reset();
    }
    const eng::FullScreenAdPtr& next = held(k);
    // If ad A closes and is still held, it is spent and load() replaces it. If B was loaded while
    // A was showing, B is held, and it stays without a new request as long as it can be shown.
    if (!next || next.get() == ad || !next->canShowAd()) load(k);
}

void AdManager::LoadInterstitialAd() { load(Kind::Interstitial); }
void AdManager::LoadInterstitialAd_forloading() { load(Kind::LoadingInterstitial); }
void AdManager::LoadRewardedAd() { load(Kind::Rewarded); }
void AdManager::LoadAppOpenAd() { load(Kind::AppOpen); }

bool AdManager::checkloadedinterstitial() const { return ready(Kind::Interstitial); }
bool AdManager::checkloadedinterstitialforloading() const { return ready(Kind::LoadingInterstitial); }

// ---------------------------------------------------------------- showing

void AdManager::showHeld(Kind k) {
    // Callers must have checked that the slot is filled, since the ad is used here without a test.
    eng::FullScreenAdPtr& ad = held(k);
    // Recorded before show(), so a close or failure event finds the ad in onScreen_. The held slot
    // keeps it as well.
    onScreen_[slot(k)] = ad;
    if (k == Kind::Rewarded) {
        // Set before show() so that the reward callback finds a reward owing.
        rewardOwed_ = true;
        std::weak_ptr<bool> alive = alive_;
        ad->show([this, alive](const eng::AdReward& reward) {
            if (!alive.expired()) OnUserEarnedReward(reward);
        });
    } else {
        ad->show();
    }
}

void AdManager::ShowInterstitialAd() {
    if (ready(Kind::Interstitial)) {
        eng::Log::info("Showing interstitial ad.");
        showHeld(Kind::Interstitial);
    } else {
        eng::Log::error("Interstitial ad is not ready yet.");
        // Only asks for an ad; when it arrives it is kept for a later request, not shown by
        // itself.
        LoadInterstitialAd();
    }
}

void AdManager::ShowInterstitialAdforloading() {
    if (ready(Kind::LoadingInterstitial)) {
        eng::Log::info("Showing interstitial ad.");
        showHeld(Kind::LoadingInterstitial);
    } else {
        eng::Log::error("Interstitial ad is not ready yet.");
        LoadInterstitialAd_forloading();
    }
}

void AdManager::ShowRewardedAd() {
    if (rewardedOnScreen()) {
        // A second press while the video plays: one video, one reward.
        eng::Log::info("Rewarded ad is already on screen; the request is not repeated.");
        return;
    }
    // A press with no ad ready starts a load and shows nothing; the player has to ask again.
    if (ready(Kind::Rewarded))
        showHeld(Kind::Rewarded);
    else
        LoadRewardedAd();
}

void AdManager::OnUserEarnedReward(const eng::AdReward&) {
    // The reward's own type and amount are not used: `from` says what it is for.
    if (!rewardOwed_) {
        eng::Log::error("AdManager: a reward arrived with no rewarded ad owing one; ignored");
        return;
    }
    // Cleared before the dispatch, so a second reward callback for the same ad, even one made
    // during the dispatch, is refused above.
    rewardOwed_ = false;
    // `from` is read now, when the reward arrives, not when the ad was shown; changing it while
    // the video plays changes what is granted.
    RewardDispatch::run(world(), from, "AdManager");
    IsRewardedLoaded = false;
}

void AdManager::ShowAppOpenAd() {
    if (ready(Kind::AppOpen)) {
        eng::Log::info("Showing app open ad.");
        showHeld(Kind::AppOpen);
    } else {
        eng::Log::info("App open ad is not ready yet.");
        // This first attempt requests no load, which gives one already in flight a second to
        // arrive. With nothing held at second 0, RetryAppOpen() asks for an ad at 1 and
        // RetryAppopenagain() shows it at 2 if it has come.
        invoke([this] { RetryAppOpen(); }, kAppOpenRetryDelay);
    }
}

void AdManager::RetryAppOpen() {
    if (ready(Kind::AppOpen)) {
        eng::Log::info("Showing app open ad.");
        showHeld(Kind::AppOpen);
    } else {
        LoadAppOpenAd();
        invoke([this] { RetryAppopenagain(); }, kAppOpenRetryDelay);
    }
}

void AdManager::RetryAppopenagain() {
    // The last attempt: nothing more is scheduled if the slot is still empty. The comparison keeps
    // an ad that is already on screen from being shown twice.
    if (appOpenAd && onScreen_[slot(Kind::AppOpen)] != appOpenAd) showHeld(Kind::AppOpen);
}

// ---------------------------------------------------------------- banner

void AdManager::CreateBannerView() {
    eng::Log::info("Creating banner view");
    // The old view is destroyed first, so the manager keeps at most one banner.
    if (_bannerView) DestroyBannerView();
    // Without a network the view stays null, so callers have to test it again after this call.
    if (!network_) return;
    _bannerView = network_->createBannerView(_banneradUnitId, eng::BannerSize::Standard, eng::BannerAnchor::Top);
}

void AdManager::DestroyBannerView() {
    if (!_bannerView) return;
    eng::Log::info("Destroying banner view.");
    _bannerView->destroy();
    _bannerView.reset();
}

void AdManager::LoadAd() {
    if (!_bannerView) CreateBannerView();
    eng::Log::info("Loading banner ad.");
    // Tested a second time because CreateBannerView() may have produced no view.
    if (_bannerView) _bannerView->loadAd(newRequest());
}

void AdManager::showBanner() {
    // The first call creates the view and loads its ad; show() is for a view that exists, for
    // example after HideBanner().
    if (!_bannerView) {
        LoadAd();
        return;
    }
    eng::Log::info("Showing banner view.");
    _bannerView->show();
}

void AdManager::HideBanner() {
    if (!_bannerView) return;
    eng::Log::info("hiding banner view.");
    // The view is kept, so showBanner() can bring it back without a new load; DestroyBannerView()
    // is what gives it up.
    _bannerView->hide();
}
