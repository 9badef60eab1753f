/*
 * Writes its mass to the chassis on each enable, so the component enabled last decides it.
 */
#include "game/vehicles/TruckWeight.h"

#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/GameObject.h"

void TruckWeight::onEnable() {
    if (!chassis) {
        eng::Log::error("TruckWeight on '" + gameObject().name() + "' has no chassis body");
        return;
    }
    chassis->setMass(mass);
}
