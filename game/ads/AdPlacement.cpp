/*
 * Routes ad requests to one of two network managers. A rewarded request takes two steps:
 * setRewardKey stores the key in both managers, then watchavideomethod asks the chosen one to
 * show. The order matters, because the grant is later read from `from`; calling watchavideomethod
 * alone skips the under-way test and leaves the earlier key in place.
 */
#include "game/ads/AdPlacement.h"

#include <string>

#include "engine/core/Log.h"
#include "game/ads/AdManager.h"
#include "game/ads/sornaadsScript.h"
#include "game/state/GameLoader.h"

bool AdPlacement::useNetworkB() { return GameLoader::switchOn(GameLoader::onlysornaads); }

bool AdPlacement::setRewardKey(std::string_view rewardKey) {
    // A second press (the same button twice in one frame, or another video
    // button) while a rewarded video is up asks for nothing and keeps the
    // key of the video that plays.
    if (rewardedUnderWay()) {
        eng::Log::info("Rewarded video already under way; \"" + std::string(rewardKey) + "\" is not asked for");
        return false;
    }
    if (!AdManager::instance || !sornaadsScript::instance) {
        eng::Log::info("Rewarded video skipped: the ad managers are not running");
        return false;
    }
    // Both managers get the key because watchavideomethod tests the switch again by itself;
    // whichever network it picks then holds the right key.
    AdManager::instance->from = rewardKey;
    sornaadsScript::instance->from = rewardKey;
    return true;
}

bool AdPlacement::rewardedUnderWay() {
    // Both managers are asked whatever the switch says, since it may change while the other
    // network's video is still open.
    return (AdManager::instance && AdManager::instance->rewardedOnScreen()) ||
           (sornaadsScript::instance && sornaadsScript::instance->rewardedOnScreen());
}

void AdPlacement::requestRewarded(std::string_view rewardKey) {
    if (setRewardKey(rewardKey)) watchavideomethod();
}

void AdPlacement::watchavideomethod() {
    if (useNetworkB()) {
        if (sornaadsScript::instance) sornaadsScript::instance->ShowWaterfallRewarded();
        return;
    }
    if (AdManager::instance) AdManager::instance->ShowRewardedAd();
}

void AdPlacement::showInterstitial() {
    if (useNetworkB()) {
        if (sornaadsScript::instance) sornaadsScript::instance->ShowWaterfallInterstital();
        return;
    }
    if (AdManager::instance) AdManager::instance->ShowInterstitialAd();
}

void AdPlacement::showLoadingInterstitial() {
    if (useNetworkB()) {
        if (sornaadsScript::instance) sornaadsScript::instance->ShowWaterfallInterstital();
        return;
    }
    if (AdManager::instance) AdManager::instance->ShowInterstitialAdforloading();
}
