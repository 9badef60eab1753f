/*
 * Loads the race once per press cycle: the flag set by the first press is not cleared in this
 * class.
 */
#include "game/scenes/MenuRaceLoader.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"

void MenuRaceLoader::DriveNow() {
    if (loading_) return;
    loading_ = true;
    eng::Prefs& prefs = world().prefs();
    prefs.setInt("SelectedCar", prefs.getInt("SelectedCar"));
    eng::Log::info("loading the race");
    invoke([this] { world().loadScene(kRaceScene); }, delay);
}
