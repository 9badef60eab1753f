#include "game/ads/AdPlacement.h"

#include "engine/core/Log.h"
#include "game/ads/AdManager.h"
#include "game/ads/sornaadsScript.h"
#include "game/state/GameLoader.h"

bool AdPlacement::useNetworkB() { return GameLoader::switchOn(GameLoader::onlysornaads); }

void AdPlacement::setRewardKey(std::string_view rewardKey) {
    if (AdManager::instance) AdManager::instance->from = rewardKey;
    if (sornaadsScript::instance) sornaadsScript::instance->from = rewardKey;
}

void AdPlacement::requestRewarded(std::string_view rewardKey) {
    setRewardKey(rewardKey);
    watchavideomethod();
}

void AdPlacement::watchavideomethod() {
    if (useNetworkB()) {
        if (sornaadsScript::instance)
            sornaadsScript::instance->ShowWaterfallRewarded();
        else
            eng::Log::info("Rewarded video skipped: ad network B is not running");
        return;
    }
    if (AdManager::instance)
        AdManager::instance->ShowRewardedAd();
    else
        eng::Log::info("Rewarded video skipped: ad network A is not running");
}
