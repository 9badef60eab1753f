#include "game/ads/AdManager.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

AdManager* AdManager::instance = nullptr;

namespace {
[[maybe_unused]] const bool kResetRegistered =
    (eng::World::registerStaticReset([] { AdManager::instance = nullptr; }), true);
}

void AdManager::awake() { gameObject().dontDestroyOnLoad(); }

void AdManager::start() { instance = this; }

void AdManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

bool AdManager::checkloadedinterstitial() const { return false; }

void AdManager::LoadInterstitialAd() { eng::Log::info("Loading the interstitial ad."); }

void AdManager::ShowRewardedAd() {
    // No rewarded ad can be held yet, so this always asks for one.
    LoadRewardedAd();
}

void AdManager::LoadRewardedAd() { eng::Log::info("Loading the rewarded ad."); }
