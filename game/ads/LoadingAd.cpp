#include "game/ads/LoadingAd.h"

#include "game/ads/AdPlacement.h"

void LoadingAd::onEnable() {
    invoke([this] { showad(); }, kShowDelay);
}

void LoadingAd::showad() { AdPlacement::showInterstitial(); }
