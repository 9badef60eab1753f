// Assembles the menu scene "MainMenuScene" (build index 1) as it stands
// until the garage arrives: the chosen truck on a small stage, the game's
// title, the coin balance and a "DRIVE NOW" button that loads the race.
#pragma once
#include "engine/scene/World.h"
#include "game/content/GameContent.h"

namespace td {

class MenuSceneBuilder {
public:
    MenuSceneBuilder(eng::World& world, const GameContent& content);
    void build();

private:
    void buildStage();
    eng::World& world_;
    const GameContent& content_;
};

}  // namespace td
