// The menu's drive-now button: stores the chosen truck and loads the race
// scene after the race-loading wait.
#pragma once
#include "engine/scene/Component.h"

class MenuRaceLoader : public eng::ComponentT<MenuRaceLoader> {
public:
    static constexpr int kRaceScene = 2;  // build index of the race scene
    float delay = 3;                      // s of game time from the press to the race, default 3

    // Keeps "SelectedCar" (truck 0 when none was chosen) and starts the wait;
    // further presses while waiting do nothing.
    void DriveNow();
    bool loading() const { return loading_; }

private:
    bool loading_ = false;
};
