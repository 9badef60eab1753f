// The first scene's only behaviour: one second after the app starts, the
// menu scene (build index 1) replaces it.
#pragma once

#include "engine/scene/Component.h"

class LoaderScene : public eng::ComponentT<LoaderScene> {
public:
    static constexpr float kMenuDelay = 1.0f;  // s of game time before the menu loads
    static constexpr int kMenuScene = 1;       // build index of the menu scene

    void start() override;
    // Loads the menu scene.
    void StartGame();
};
