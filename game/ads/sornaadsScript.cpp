#include "game/ads/sornaadsScript.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

sornaadsScript* sornaadsScript::instance = nullptr;

namespace {
[[maybe_unused]] const bool kResetRegistered =
    (eng::World::registerStaticReset([] { sornaadsScript::instance = nullptr; }), true);
}

void sornaadsScript::awake() { gameObject().dontDestroyOnLoad(); }

void sornaadsScript::start() { instance = this; }

void sornaadsScript::onDestroy() {
    if (instance == this) instance = nullptr;
}

void sornaadsScript::ShowWaterfallRewarded() {
    // No rewarded placement can be loaded yet: nothing to show.
}

void sornaadsScript::ShowWaterfallInterstital() {
    // No interstitial placement can be loaded yet: nothing to show.
}
