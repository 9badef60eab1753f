#include "game/race/WinnerDisplay.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/World.h"

void WinnerDisplay::WinnerCar(int winno) {
    for (eng::GameObject* body : all_CarBodys)
        if (body) body->setActive(false);
    const char* key = winno != 0 ? "SelectedOpponentCar" : "SelectedCar";
    int index = world().prefs().getInt(key);
    if (index < 0 || index >= static_cast<int>(all_CarBodys.size()) || !all_CarBodys[index]) {
        // A stored index the scene has no body for: leave the truck bare
        // rather than show somebody else's.
        eng::Log::error("WinnerDisplay: no truck body for " + std::string(key) + " = " + std::to_string(index) +
                        " (" + std::to_string(all_CarBodys.size()) + " bodies)");
        return;
    }
    all_CarBodys[index]->setActive(true);
}
