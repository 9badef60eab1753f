/*
 * Hands control to one bike of a list: CurrentBikeActive sets activeControl on the bikes that have
 * a BikeControlMivo and points the camera at the chosen one, and NextBike goes through it to step
 * along the list.
 */
#include "game/vehicles/bike/BikeSwitch.h"

#include "engine/core/Log.h"
#include "game/vehicles/bike/BikeCameraMivo.h"
#include "game/vehicles/bike/BikeControlMivo.h"

namespace td {

void BikeSwitch::CurrentBikeActive(int index) {
    if (index < 0 || index >= static_cast<int>(Bikes.size())) {
        eng::Log::error("bike switch: no bike " + std::to_string(index));
        return;
    }
    current_ = index;
    BikeCameraMivo* cam = MyCamera ? MyCamera->getComponent<BikeCameraMivo>() : nullptr;
    for (size_t i = 0; i < Bikes.size(); ++i) {
        auto* bike = Bikes[i] ? Bikes[i]->getComponent<BikeControlMivo>() : nullptr;
        if (!bike) continue;
        const bool chosen = static_cast<int>(i) == index;
        bike->activeControl = chosen;
        if (chosen && cam) {
            cam->follow(Bikes[i]);
            cam->Switch = 0;
        }
    }
}

void BikeSwitch::NextBike() {
    // With three bikes and current_ at 2 this wraps to 0; the empty check avoids a modulo by zero.
    if (!Bikes.empty()) CurrentBikeActive((current_ + 1) % static_cast<int>(Bikes.size()));
}

}  // namespace td
