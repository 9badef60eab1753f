// Chooses which of several bikes the player rides: the chosen one takes
// input and the camera; the others stand.
#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace td {

class BikeSwitch : public eng::ComponentT<BikeSwitch> {
public:
    std::vector<eng::GameObject*> Bikes;  // the bikes, default none
    eng::GameObject* MyCamera = nullptr;  // the camera object with BikeCameraMivo, default none

    void CurrentBikeActive(int index);
    // The next bike in the list (a button or key of the scene).
    void NextBike();
    int current() const { return current_; }

    void remapReferences(const eng::RefMap& map) override {
        map.remap(Bikes);
        map.remap(MyCamera);
    }

private:
    int current_ = 0;
};

}  // namespace td
