// A display truck in the scenery: shows one of its looks, drawn at random
// each time it is enabled, and drives in circles at full throttle and full
// steering under computer control.
#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class MonsterTruckController;

class DonutControll : public eng::ComponentT<DonutControll> {
public:
    std::vector<eng::GameObject*> Carbodys;  // the truck looks it chooses from, set by the scene

    void onEnable() override;
    void start() override;
    void update() override;
    void remapReferences(const eng::RefMap& map) override { map.remap(Carbodys); }

private:
    MonsterTruckController* controller();
};
