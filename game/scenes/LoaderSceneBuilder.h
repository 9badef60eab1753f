// Assembles the loader scene (build index 0): the run-wide objects that
// survive every scene load (the game loader and both ad managers), the
// loader that opens the menu, and a plain loading screen.
#pragma once
#include "engine/scene/World.h"

namespace td {

class LoaderSceneBuilder {
public:
    explicit LoaderSceneBuilder(eng::World& world) : world_(world) {}
    void build();

private:
    eng::World& world_;
};

}  // namespace td
