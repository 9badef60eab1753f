// Assembles the loader scene (build index 0): the run-wide objects that
// survive every scene load (the game loader and both ad managers), the
// loader that opens the menu, and a plain loading screen.
#pragma once
#include "engine/scene/World.h"
#include "game/content/GameContent.h"

namespace td {

class LoaderSceneBuilder {
public:
    LoaderSceneBuilder(eng::World& world, const GameContent& content) : world_(world), content_(content) {}
    void build();

private:
    void buildAdManagers();
    eng::World& world_;
    const GameContent& content_;
};

}  // namespace td
