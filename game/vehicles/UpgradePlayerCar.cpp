/*
 * Reduces six saved upgrade values to three by taking the larger of each pair, then turns them
 * into four settings of the truck controller. The arithmetic sits in tune, which depends on its
 * arguments alone; start does the reading, writing and logging. The values are read once, so a
 * later change in the preferences does not reach the controller from here.
 */
#include "game/vehicles/UpgradePlayerCar.h"

#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/World.h"
#include "game/vehicles/MonsterTruckController.h"

namespace {
constexpr float kMinRaydistance = 0.5f;  // m, the probe never gets shorter

// The larger of a pair; the first only when strictly greater.
float larger(float first, float second) { return first > second ? first : second; }
}  // namespace

UpgradePlayerCar::Tuning UpgradePlayerCar::tune(int n, float wheels, float springs, float fuelEngine) {
    Tuning t{};
    const float nf = static_cast<float>(n);
    // Truck 2 with a wheel value of 0.5 gets 800 + 10 + 100 = 910.
    t.angularSpeed = 800 + 5 * nf + 200 * wheels;
    t.torque = 1000 + 100 * wheels;
    t.downForce = 500 + 5 * nf + 500 * springs;
    // A value of 0 gives 10 and 1 gives 0.5, the floor itself. A value of 1.2 gives -1.4:
    // Raydistance becomes 0.5, while r keeps -1.4 for the log.
    t.r = 10 - 9.5f * fuelEngine;
    t.Raydistance = t.r < kMinRaydistance ? kMinRaydistance : t.r;
    return t;
}

void UpgradePlayerCar::start() {
    if (!mtc) {
        eng::Log::error("UpgradePlayerCar on '" + gameObject().name() + "' has no truck controller");
        return;
    }
    eng::Prefs& prefs = world().prefs();
    const int n = prefs.getInt("SelectedCar");
    const std::string car = "Car" + std::to_string(n);
    // Joins the truck's name and the suffix into one key, such as Car2wheelradius for truck 2.
    auto value = [&](const char* suffix) { return prefs.getFloat(car + suffix); };
    const float A = larger(value("wheelradius"), value("wheeloffset"));
    const float D = larger(value("springlength"), value("springstrength"));
    const float U = larger(value("fuelupgrade"), value("engineupgrade"));
    const Tuning t = tune(n, A, D, U);
    mtc->angularSpeed = t.angularSpeed;
    mtc->torque = t.torque;
    mtc->downForce = t.downForce;
    mtc->Raydistance = t.Raydistance;

    // The log's default float formatting: six significant digits (-1.4, 9.05).
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(t.r));
    eng::Log::info(std::string("Check value: ") + buf);
}
