// The celebration truck after the finish: shows the winning truck's body.
#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class WinnerDisplay : public eng::ComponentT<WinnerDisplay> {
public:
    // One truck body per truck index, the same order as the race's player and
    // opponent bodies (both sides' truck indices look into it).
    std::vector<eng::GameObject*> all_CarBodys;

    // winno 0 shows the player's chosen truck ("SelectedCar"), any other value
    // the opponent's ("SelectedOpponentCar").
    void WinnerCar(int winno);

    void remapReferences(const eng::RefMap& map) override { map.remap(all_CarBodys); }
};
