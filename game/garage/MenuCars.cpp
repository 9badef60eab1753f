/*
 * Switches the show-room to one truck by hiding the whole list before activating the chosen body;
 * null entries are skipped.
 */
#include "game/garage/MenuCars.h"

#include <string>

#include "engine/core/Log.h"

void MenuCars::SelectedCar(int carno) {
    for (eng::GameObject* body : all_CarBodys)
        if (body) body->setActive(false);
    if (carno < 0 || carno >= static_cast<int>(all_CarBodys.size())) {
        eng::Log::error("show-room truck: no body for truck " + std::to_string(carno) + ", showing truck 0");
        // An empty list lands here too, and the check below then shows nothing.
        carno = 0;
    }
    if (!all_CarBodys.empty() && all_CarBodys[static_cast<size_t>(carno)])
        all_CarBodys[static_cast<size_t>(carno)]->setActive(true);
}
