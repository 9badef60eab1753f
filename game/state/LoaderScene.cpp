/*
 * Schedules one delayed call at start, which swaps the scene.
 */
#include "game/state/LoaderScene.h"

#include "engine/scene/World.h"

void LoaderScene::start() {
    invoke([this] { StartGame(); }, kMenuDelay);
}

void LoaderScene::StartGame() { world().loadScene(kMenuScene); }
