// Puts a truck back on its wheels after it rolled over, and the two buttons
// of a wrecked race (quit the game, replay the scene).
#pragma once

#include "engine/scene/Component.h"

class ResetVehicle : public eng::ComponentT<ResetVehicle> {
public:
    // Lifts the truck 1 unit and stands it upright facing along +X (Euler
    // 0, 90, 0). Goes through the truck's rigid body when it has one, so the
    // body is teleported with its velocity kept.
    void resetVehicle();
    // Leaves the game.
    void Quit();
    // Loads the scene that is running again, by its name.
    void ResetScene();
};
