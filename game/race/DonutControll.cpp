/*
 * Hides the listed looks on enabling and shows one random pick, then writes full throttle and
 * steering to the truck controller on the same object in every frame.
 */
#include "game/race/DonutControll.h"

#include "engine/core/Random.h"
#include "engine/scene/World.h"
#include "game/vehicles/MonsterTruckController.h"

MonsterTruckController* DonutControll::controller() { return gameObject().getComponent<MonsterTruckController>(); }

void DonutControll::onEnable() {
    if (Carbodys.empty()) return;
    for (eng::GameObject* b : Carbodys)
        if (b) b->setActive(false);
    // The upper bound is excluded: three looks give 0, 1 or 2.
    const int pick = world().random().range(0, static_cast<int>(Carbodys.size()));
    if (eng::GameObject* b = Carbodys[static_cast<size_t>(pick)]) b->setActive(true);
}

void DonutControll::start() {
    if (auto* c = controller()) c->horizontalInput = 1;
}

void DonutControll::update() {
    if (auto* c = controller()) {
        c->aiInput = 1;
        c->horizontalInput = 1;
    }
}
