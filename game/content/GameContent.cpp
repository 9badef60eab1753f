/*
 * Loads the game's content documents from one directory into a single object. The order matters in
 * two places: the levels need the slope limit from the settings, and the presentation needs the
 * number of levels.
 */
#include "game/content/GameContent.h"

#include "engine/core/Log.h"

GameContent loadGameContent(const std::string& contentDir) {
    GameContent c;
    // Without this an empty directory would give "/settings.json", which points at the root of the
    // file system.
    std::string dir = contentDir.empty() ? std::string(".") : contentDir;
    c.settings = td::GameSettings::load(dir + "/settings.json");
    c.balance = td::BalanceSettings::load(dir + "/balance.json");
    c.ghost = td::GhostSettings::load(dir + "/ghost.json");
    c.deployment = td::DeploymentSettings::load(dir + "/deployment.json");
    c.trucks = td::TruckCatalog::load(dir + "/trucks.json");
    c.levels = td::LevelCatalog::load(dir + "/levels.json", c.settings.layout.maxSlope);
    c.opponents = td::OpponentProfiles::load(dir + "/opponents.json");
    c.presentation = td::PresentationSettings::load(dir + "/presentation.json", c.levels.count());
    c.bikePark = td::BikeParkSettings::load(dir + "/bikepark.json");
    c.music = td::MusicSettings::load(dir + "/music");
    eng::Log::info("content: " + std::to_string(c.trucks.count()) + " trucks, " + std::to_string(c.levels.count()) +
                   " levels, " + std::to_string(c.opponents.profiles().size()) + " rivals");
    return c;
}
