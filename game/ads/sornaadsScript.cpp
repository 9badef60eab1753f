/*
 * Runs ad network B as a cycle of load, show and reload over eight video placements. Initialize
 * hands this object to the network as listener, and OnInitializationComplete makes the first loads
 * and starts the periodic ones. Load callbacks raise the per-placement flags, which the waterfalls
 * read and showPlacement lowers. Rewarded shows are counted in rewardsOwed_ until they complete or
 * fail, and a completion passes `from` to RewardDispatch.
 */
#include "game/ads/sornaadsScript.h"

#include "engine/ads/AdServices.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/ads/RewardDispatch.h"
#include "game/services/GDPRScript.h"

sornaadsScript* sornaadsScript::instance = nullptr;

namespace {
// The comma expression registers the reset while statics are initialised and yields true; the bool
// exists only to make that call happen.
[[maybe_unused]] const bool kResetRegistered =
    (eng::World::registerStaticReset([] { sornaadsScript::instance = nullptr; }), true);

std::string str(std::string_view s) { return std::string(s); }
}  // namespace

// ---------------------------------------------------------------- start-up

void sornaadsScript::awake() { gameObject().dontDestroyOnLoad(); }

// The pointer is published here and not in awake, so until start has run AdPlacement finds no
// network B manager and setRewardKey refuses rewarded requests.
void sornaadsScript::start() {
    instance = this;
    Initialize();
}

void sornaadsScript::onDestroy() {
    if (network_) network_->forget(this);  // nothing queued reaches a gone manager
    // Only the published manager clears the pointer; destroying another instance leaves it alone.
    if (instance == this) instance = nullptr;
}

void sornaadsScript::Initialize() {
    auto* services = world().findSystem<eng::AdServices>();
    network_ = services ? &services->networkB() : nullptr;
    if (!network_) {
        eng::Log::error("sornaadsScript: no ad network B service runs; no network B ads this run");
        return;
    }
    if (network_->isSupported()) eng::Log::info(network_->platformName() + " supported by Advertisement");
    network_->initialize(GAME_ID, false, this);
}

void sornaadsScript::OnInitializationComplete() {
    eng::Log::info("Init Success");
    LoadAds();
    // PreLoadAds waits a full period before its first pass, which is why LoadAds is also called
    // directly above.
    startSequence(PreLoadAds());
}

void sornaadsScript::OnInitializationFailed(eng::AdsInitializationError error, const std::string& message) {
    // Only logs. The first load and the reload loop both start on success, so neither runs after a
    // failure.
    eng::Log::info("Init Failed: [" + str(eng::name(error)) + "]: " + message);
}

void sornaadsScript::LoadAds() {
    // A failed load leaves its flag false, so the next pass asks for that placement again. A load
    // still in progress also has a false flag and is asked for again too.
    if (!IsInterstitalLoaded) LoadNonRewardedAd();
    if (!IsRewardedLoaded) LoadRewardedAd();
    if (!IsInterstitalLoaded_highest) LoadNonRewardedAd_highest();
    if (!IsRewardedLoaded_highest) LoadRewardedAd_highest();
    if (!IsInterstitalLoaded_high) LoadNonRewardedAd_high();
    if (!IsRewardedLoaded_high) LoadRewardedAd_high();
    if (!IsInterstitalLoaded_medium) LoadNonRewardedAd_medium();
    if (!IsRewardedLoaded_medium) LoadRewardedAd_Medium();
}

eng::Sequence sornaadsScript::PreLoadAds() {
    for (;;) {
        co_await eng::waitSeconds(kReloadPeriod);
        LoadAds();
    }
}

// ---------------------------------------------------------------- placements

bool* sornaadsScript::flagOf(const std::string& id) {
    // Returns the flag's address so that OnAdsAdLoaded can set it. The banner placement has no
    // flag and gives null, as does an unknown name.
    if (id == VIDEO_PLACEMENT) return &IsInterstitalLoaded;
    if (id == REWARDED_VIDEO_PLACEMENT) return &IsRewardedLoaded;
    if (id == VIDEO_PLACEMENT_Highest) return &IsInterstitalLoaded_highest;
    if (id == REWARDED_VIDEO_PLACEMENT_Highest) return &IsRewardedLoaded_highest;
    if (id == VIDEO_PLACEMENT_High) return &IsInterstitalLoaded_high;
    if (id == REWARDED_VIDEO_PLACEMENT_High) return &IsRewardedLoaded_high;
    if (id == VIDEO_PLACEMENT_Medium) return &IsInterstitalLoaded_medium;
    if (id == REWARDED_VIDEO_PLACEMENT_Medium) return &IsRewardedLoaded_medium;
    return nullptr;
}

bool sornaadsScript::isRewardedPlacement(const std::string& id) {
    return id == REWARDED_VIDEO_PLACEMENT || id == REWARDED_VIDEO_PLACEMENT_High ||
           id == REWARDED_VIDEO_PLACEMENT_Highest || id == REWARDED_VIDEO_PLACEMENT_Medium;
}

// No placement loads before the consent flow has had its say; then every
// load carries the answer as the network's non-personalised setting.
void sornaadsScript::loadPlacement(const char* id) {
    if (!network_) return;
    if (!GDPRScript::adsMayLoad()) {
        // One LoadAds pass can come through here eight times, but only the first call starts a
        // wait. The requested id is not remembered: loadAfterConsent calls LoadAds, which goes
        // through all the flags again.
        if (!consentWaitStarted_) {
            consentWaitStarted_ = true;
            eng::Log::info("sornaadsScript: the placements wait for the consent flow");
            startSequence(loadAfterConsent());
        }
        return;
    }
    network_->setNonPersonalizedAds(!GDPRScript::personalisedAds());
    network_->load(id, this);
}

eng::Sequence sornaadsScript::loadAfterConsent() {
    co_await eng::waitUntil([] { return GDPRScript::adsMayLoad(); });
    // Cleared before LoadAds, so a load that finds consent not given after all can start a new
    // wait.
    consentWaitStarted_ = false;
    LoadAds();
}

void sornaadsScript::showPlacement(const char* id, bool& flag) {
    // The flag is lowered first because a loaded ad serves one show. The count goes up before
    // show, so a result reported from inside that call would already find it. The reload below
    // stands outside this block: showing a placement that is not loaded shows nothing but still
    // asks for a load.
    if (flag) {
        flag = false;
        if (network_) {
            if (isRewardedPlacement(id)) ++rewardsOwed_;
            network_->show(id, this);
        }
    }
    loadPlacement(id);
}

void sornaadsScript::LoadNonRewardedAd() { loadPlacement(VIDEO_PLACEMENT); }
void sornaadsScript::ShowNonRewardedAd() { showPlacement(VIDEO_PLACEMENT, IsInterstitalLoaded); }
void sornaadsScript::LoadRewardedAd() { loadPlacement(REWARDED_VIDEO_PLACEMENT); }
void sornaadsScript::ShowRewardedAd() { showPlacement(REWARDED_VIDEO_PLACEMENT, IsRewardedLoaded); }
void sornaadsScript::LoadNonRewardedAd_highest() { loadPlacement(VIDEO_PLACEMENT_Highest); }
void sornaadsScript::ShowNonRewardedAd_highest() { showPlacement(VIDEO_PLACEMENT_Highest, IsInterstitalLoaded_highest); }
void sornaadsScript::LoadRewardedAd_highest() { loadPlacement(REWARDED_VIDEO_PLACEMENT_Highest); }
void sornaadsScript::ShowRewardedAd_highest() { showPlacement(REWARDED_VIDEO_PLACEMENT_Highest, IsRewardedLoaded_highest); }
void sornaadsScript::LoadNonRewardedAd_high() { loadPlacement(VIDEO_PLACEMENT_High); }
void sornaadsScript::ShowNonRewardedAd_high() { showPlacement(VIDEO_PLACEMENT_High, IsInterstitalLoaded_high); }
void sornaadsScript::LoadRewardedAd_high() { loadPlacement(REWARDED_VIDEO_PLACEMENT_High); }
void sornaadsScript::ShowRewardedAd_high() { showPlacement(REWARDED_VIDEO_PLACEMENT_High, IsRewardedLoaded_high); }
void sornaadsScript::LoadNonRewardedAd_medium() { loadPlacement(VIDEO_PLACEMENT_Medium); }
void sornaadsScript::ShowNonRewardedAd_medium() { showPlacement(VIDEO_PLACEMENT_Medium, IsInterstitalLoaded_medium); }
void sornaadsScript::LoadRewardedAd_Medium() { loadPlacement(REWARDED_VIDEO_PLACEMENT_Medium); }
void sornaadsScript::ShowRewardedAd_Medium() { showPlacement(REWARDED_VIDEO_PLACEMENT_Medium, IsRewardedLoaded_medium); }

void sornaadsScript::ShowWaterfallInterstital() {
    // With high and the default loaded, the first call shows high and lowers its flag; a second
    // call before any reload finishes shows the default. With no flag set, nothing is shown or
    // requested, and the periodic pass has to fill the placements.
    if (IsInterstitalLoaded_highest) ShowNonRewardedAd_highest();
    else if (IsInterstitalLoaded_high) ShowNonRewardedAd_high();
    else if (IsInterstitalLoaded_medium) ShowNonRewardedAd_medium();
    else if (IsInterstitalLoaded) ShowNonRewardedAd();
}

// When nothing is loaded, rewardsOwed_ is not raised, so rewardedOnScreen stays false and the
// player's next request is not refused.
void sornaadsScript::ShowWaterfallRewarded() {
    if (IsRewardedLoaded_highest) ShowRewardedAd_highest();
    else if (IsRewardedLoaded_high) ShowRewardedAd_high();
    else if (IsRewardedLoaded_medium) ShowRewardedAd_Medium();
    else if (IsRewardedLoaded) ShowRewardedAd();
}

void sornaadsScript::ToggleBanner() {
    const bool was = showBanner;
    // The wish flips even without a network, so bannerWanted reports what was asked for, not what
    // is on screen.
    showBanner = !showBanner;
    if (!network_) return;
    if (was) {
        network_->hideBanner(false);
    } else {
        network_->setBannerPosition(bannerPosition);
        network_->showBanner(BANNER_PLACEMENT);
    }
}

// ---------------------------------------------------------------- callbacks

void sornaadsScript::OnAdsAdLoaded(const std::string& id) {
    eng::Log::info("Load Success: " + id);
    if (bool* flag = flagOf(id)) *flag = true;
}

void sornaadsScript::OnAdsFailedToLoad(const std::string& id, eng::AdsLoadError error, const std::string& message) {
    eng::Log::info("Load Failed: [" + str(eng::name(error)) + ":" + id + "] " + message);
}

void sornaadsScript::OnAdsShowFailure(const std::string& id, eng::AdsShowError error, const std::string& message) {
    eng::Log::info("OnSornaAdsShowFailure: [" + str(eng::name(error)) + "]: " + message);
    // Without this the count would stay up, rewardedUnderWay would stay true and later rewarded
    // requests would be refused. The test above zero keeps a repeated failure from making the
    // count negative.
    if (isRewardedPlacement(id) && rewardsOwed_ > 0) --rewardsOwed_;  // that show will not complete
}

void sornaadsScript::OnAdsShowStart(const std::string& id) { eng::Log::info("OnSornaAdsShowStart: " + id); }

void sornaadsScript::OnAdsShowClick(const std::string& id) { eng::Log::info("OnSornaAdsShowClick: " + id); }

void sornaadsScript::OnAdsShowComplete(const std::string& id, eng::AdsShowCompletionState state) {
    eng::Log::info("OnSornaAdsShowComplete: [" + str(eng::name(state)) + "]: " + id);
    // Interstitials complete through this callback as well and must not touch the count or grant
    // anything.
    if (!isRewardedPlacement(id)) return;
    // Every completion of a rewarded placement grants, skipped or not; one
    // that no show of ours is waiting for (a repeat) grants nothing.
    if (rewardsOwed_ <= 0) {
        eng::Log::error("sornaadsScript: a completion of " + id + " with no rewarded show waiting for it; ignored");
        return;
    }
    // Lowered before the dispatch, so a grant that leads to another request is not refused. One
    // show takes the count from 0 to 1 and its completion back to 0; a repeated completion then
    // finds 0 and is ignored above.
    --rewardsOwed_;
    // `from` still holds this video's key, because setRewardKey refuses to write a new one while
    // the count is above zero.
    RewardDispatch::run(world(), from, "sornaadsScript");
}
