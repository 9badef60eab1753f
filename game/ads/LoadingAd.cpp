#include "game/ads/LoadingAd.h"

#include "engine/scene/GameObject.h"
#include "game/ads/AdPlacement.h"

void LoadingAd::onEnable() {
    invoke([this] { showad(); }, kShowDelay);
}

// Once the interstitial is asked for the overlay's work is done: the ad now
// covers the game, and the overlay must not outlive it (the race stands
// still under the ad, so a wait in game time would keep it up after the ad).
void LoadingAd::showad() {
    AdPlacement::showInterstitial();
    gameObject().setActive(false);
}
