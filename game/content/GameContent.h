// Everything the scenes are assembled from: the trucks, the levels, the
// rivals and the race settings, read once at start-up from the content
// folder. Loading never fails; each part falls back on its own (logged).
#pragma once
#include <string>

#include "game/content/BalanceSettings.h"
#include "game/content/BikeParkSettings.h"
#include "game/content/DeploymentSettings.h"
#include "game/content/GameSettings.h"
#include "game/content/GhostSettings.h"
#include "game/content/LevelCatalog.h"
#include "game/content/MusicSettings.h"
#include "game/content/OpponentProfiles.h"
#include "game/content/PresentationSettings.h"
#include "game/content/TruckCatalog.h"

struct GameContent {
    td::TruckCatalog trucks = td::TruckCatalog::builtIn();
    td::LevelCatalog levels = td::LevelCatalog::builtIn();
    td::OpponentProfiles opponents = td::OpponentProfiles::builtIn();
    td::GameSettings settings;
    td::BalanceSettings balance;        // the balance report and its player models (balance.json)
    td::GhostSettings ghost;            // the best-run ghost (ghost.json)
    td::DeploymentSettings deployment;  // addresses and ad identifiers (deployment.json, --deploy)
    td::PresentationSettings presentation;  // name boxes, signs, display trucks, skid marks, smoke, engine sound
    td::BikeParkSettings bikePark = td::BikeParkSettings::builtIn();  // the bike park (bikepark.json)
    td::MusicSettings music;            // songs, jingles, fades (music/music.json)
};

// Reads settings.json, ghost.json, balance.json, deployment.json, trucks.json,
// levels.json, opponents.json, presentation.json, bikepark.json and the music
// (music/) from `contentDir`.
GameContent loadGameContent(const std::string& contentDir);
