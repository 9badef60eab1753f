/*
 * Defines the run-wide statics and registers resetStatics with the world, so they can return to
 * their starting values without restarting the process.
 */
#include "game/state/GameLoader.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

int GameLoader::gamefrom = 0;
int GameLoader::fromgameplay = 0;
std::optional<std::string> GameLoader::loadingadenable;
std::optional<std::string> GameLoader::popupclosedelay;
int GameLoader::popupclosetime = 0;
std::optional<std::string> GameLoader::onlysornaads;

namespace {
// The comma expression discards the registration's result and yields true, which lets the call run
// during static initialisation.
[[maybe_unused]] const bool kResetRegistered = (eng::World::registerStaticReset(&GameLoader::resetStatics), true);
}

void GameLoader::resetStatics() {
    gamefrom = 0;
    fromgameplay = 0;
    loadingadenable.reset();
    popupclosedelay.reset();
    popupclosetime = 0;
    onlysornaads.reset();
}

void GameLoader::start() { gameObject().dontDestroyOnLoad(); }
