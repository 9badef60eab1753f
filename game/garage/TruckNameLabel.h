// The garage's truck name: every frame its own text label shows the name of
// the truck the garage shows (`UIManager::currentCar`).
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"

class TruckNameLabel : public eng::ComponentT<TruckNameLabel> {
public:
    std::vector<std::string> names;  // truck names by truck index, set by the scene

    void update() override;
};
