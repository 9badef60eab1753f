// The show-room truck of the garage: one body per truck index under one
// template (tagged "menucar"); selecting a truck shows only its body.
#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class MenuCars : public eng::ComponentT<MenuCars> {
public:
    std::vector<eng::GameObject*> all_CarBodys;  // one truck body per truck index, set by the scene

    // Hides every body, then shows body `carno`. An index outside the list
    // shows body 0 and logs an error.
    void SelectedCar(int carno);

    void remapReferences(const eng::RefMap& map) override { map.remap(all_CarBodys); }
};
