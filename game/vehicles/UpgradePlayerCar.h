// Tunes the player's truck from the chosen truck's six saved upgrades, once
// before the first frame. The upgrades work in three pairs and each pair
// gives only its larger value: wheels -> motor speed and force, springs ->
// down force, fuel/engine -> a shorter grounded probe. Later trucks in the
// garage list are faster and pressed harder at equal upgrades.
#pragma once

#include "engine/scene/Component.h"

class MonsterTruckController;

class UpgradePlayerCar : public eng::ComponentT<UpgradePlayerCar> {
public:
    MonsterTruckController* mtc = nullptr;  // the player truck's controller, default none

    void start() override;
    void remapReferences(const eng::RefMap& map) override { map.remap(mtc); }

    // The tuning for truck n with the three pair values; r is the probe length
    // before it is raised to its 0.5 floor.
    struct Tuning {
        float angularSpeed, torque, downForce, Raydistance, r;
    };
    static Tuning tune(int n, float wheels, float springs, float fuelEngine);
};
