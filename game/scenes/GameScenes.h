// Registers the game's three scenes with the World by build index:
// 0 the loader scene, 1 "MainMenuScene", 2 the race scene. The content is
// kept by the registration, so the caller's copy may go.
#pragma once
#include "engine/scene/World.h"
#include "game/content/GameContent.h"

void registerGameScenes(eng::World& world, const GameContent& content);
