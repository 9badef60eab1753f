/*
 * Turns a reward key into one call on the race or garage controller, or directly into coins.
 * liveRace and liveGarage vet the controller first, and their null becomes the false that run
 * returns. True means the grant's method was called; what that method then did is not reported
 * back.
 */
#include "game/ads/RewardDispatch.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "game/garage/UIManager.h"
#include "game/race/GameControllerScript.h"
#include "game/state/Coins.h"

namespace {

// The live race controller, or null (logged) when the grant cannot act on one.
// A grant that only pays coins still goes through while a scene load is
// under way; the others would act on a scene that is leaving.
GameControllerScript* liveRace(eng::World& world, const std::string& key, const char* manager,
                               bool onlyCoins = false) {
    GameControllerScript* gcs = GameControllerScript::gcs;
    // The pointer alone is not enough: the race must also be the active scene, so a controller
    // still set while another scene is active is not used.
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

// The live garage controller, or null (logged) when the grant cannot act on one.
UIManager* liveGarage(eng::World& world, const std::string& key, const char* manager) {
    UIManager* uim = UIManager::uim;
    if (!uim || world.activeSceneIndex() != GameControllerScript::kMenuScene) {
        eng::Log::error(std::string(manager) + ": reward \"" + key + "\" arrived outside the garage; dropped");
        return nullptr;
    }
    if (world.sceneLoadPending()) {
        eng::Log::error(std::string(manager) + ": reward \"" + key + "\" arrived while a scene loads; dropped");
        return nullptr;
    }
    return uim;
}

bool garageGrant(eng::World& world, const std::string& key, const char* manager) {
    UIManager* uim = liveGarage(world, key, manager);
    if (!uim) return false;
    // This chain has no final else, so the key list in run and this one must stay the same. A key
    // added only in run would return true here without calling anything.
    if (key == "cars") uim->watchedvideo();
    else if (key == "wheelradiusupgrade") uim->Watchedvideowheelradius();
    else if (key == "wheeloffsetupgrade") uim->Watchedvideowheeloffset();
    else if (key == "springlengthupgrade") uim->Watchedvideospringlength();
    else if (key == "springstrengthupgrade") uim->Watchedvideospringstrength();
    else if (key == "fuelupgrade") uim->Watchedvideofuelupgrade();
    else if (key == "engineupgrade") uim->Watchedvideoengineupgrade();
    return true;
}

}  // namespace

bool RewardDispatch::run(eng::World& world, const std::string& from, const char* manager) {
    if (from == "skiplevel") {
        auto* gcs = liveRace(world, from, manager);
        if (gcs) gcs->watchedvideoskiplevel();
        return gcs != nullptr;
    }
    if (from == "doublereward") {
        // The true lets this grant pass during a pending scene load, though the race must still be
        // the active scene. At the same moment "skiplevel" would be dropped, as it uses the
        // default false.
        auto* gcs = liveRace(world, from, manager, true);
        if (gcs) gcs->watchedvideodoublereward();
        return gcs != nullptr;
    }
    if (from == "cars" || from == "wheelradiusupgrade" || from == "wheeloffsetupgrade" ||
        from == "springlengthupgrade" || from == "springstrengthupgrade" || from == "fuelupgrade" ||
        from == "engineupgrade")
        return garageGrant(world, from, manager);
    if (from == "freereward") {
        // No controller takes part, so neither the scene nor a pending load is tested and this key
        // cannot be dropped.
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
    // An empty key ends here too. It is logged as information, not as an error, because no
    // recognised grant was lost.
    eng::Log::info(std::string(manager) + ": reward key \"" + from + "\" grants nothing");
    return false;
}
