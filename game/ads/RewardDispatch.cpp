#include "game/ads/RewardDispatch.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "game/race/GameControllerScript.h"
#include "game/state/Coins.h"

namespace {

// The live race controller, or null (logged) when the grant cannot act on one.
// A grant that only pays coins still goes through while a scene load is
// under way; the others would act on a scene that is leaving.
GameControllerScript* liveRace(eng::World& world, const std::string& key, const char* manager,
                               bool onlyCoins = false) {
    GameControllerScript* gcs = GameControllerScript::gcs;
    if (!gcs || world.activeSceneIndex() != GameControllerScript::kRaceScene) {
        eng::Log::error(std::string(manager) + ": reward \"" + key + "\" arrived outside a race; dropped");
        return nullptr;
    }
    if (!onlyCoins && world.sceneLoadPending()) {
        eng::Log::error(std::string(manager) + ": reward \"" + key + "\" arrived while a scene loads; dropped");
        return nullptr;
    }
    return gcs;
}

bool garageGrant(eng::World& world, const std::string& key, const char* manager) {
    (void)world;
    eng::Log::error(std::string(manager) + ": reward \"" + key + "\" needs the garage, which this game has not; dropped");
    return false;
}

}  // namespace

bool RewardDispatch::run(eng::World& world, const std::string& from, const char* manager) {
    if (from == "skiplevel") {
        auto* gcs = liveRace(world, from, manager);
        if (gcs) gcs->watchedvideoskiplevel();
        return gcs != nullptr;
    }
    if (from == "doublereward") {
        auto* gcs = liveRace(world, from, manager, true);
        if (gcs) gcs->watchedvideodoublereward();
        return gcs != nullptr;
    }
    if (from == "cars" || from == "wheelradiusupgrade" || from == "wheeloffsetupgrade" ||
        from == "springlengthupgrade" || from == "springstrengthupgrade" || from == "fuelupgrade" ||
        from == "engineupgrade")
        return garageGrant(world, from, manager);
    if (from == "freereward") {
        td::addTotalCash(world.prefs(), kFreeRewardCoins);
        return true;
    }
    if (from == "fuel") {
        auto* gcs = liveRace(world, from, manager);
        if (gcs) gcs->WatchedOutofFuel();
        return gcs != nullptr;
    }
    if (from == "retry") {
        auto* gcs = liveRace(world, from, manager);
        if (gcs) gcs->WatchedRetryLevel();
        return gcs != nullptr;
    }
    eng::Log::info(std::string(manager) + ": reward key \"" + from + "\" grants nothing");
    return false;
}
