// Sits on one truck look (a body entry of a physical truck): when the look is
// switched on it dresses the truck's four physical wheels in the look's tyre
// size, width and colours, so each truck keeps its own wheels although both
// sides drive the same rig.
#pragma once
#include <vector>

#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class TruckLook : public eng::ComponentT<TruckLook> {
public:
    std::vector<eng::GameObject*> tyres;  // the wheels' tyre objects (unit cylinders along x), default none
    std::vector<eng::GameObject*> rims;   // the wheels' rim objects, default none
    std::vector<eng::GameObject*> spokes; // the wheels' spoke bars, default none
    eng::MaterialPtr tyreMaterial;        // default none (keeps the wheel's)
    eng::MaterialPtr rimMaterial;         // default none (keeps the wheel's)
    float tyreRadius = 0.6f;              // m, default 0.6
    float tyreWidth = 0.5f;               // m, default 0.5

    void onEnable() override;
    void remapReferences(const eng::RefMap& map) override {
        map.remap(tyres);
        map.remap(rims);
        map.remap(spokes);
    }
};
