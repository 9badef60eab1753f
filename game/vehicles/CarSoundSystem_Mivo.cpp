/*
 * Turns chassis speed into an rpm for the synthesiser each frame, or lets the synthesiser's own
 * rpm decay while a user-controlled throttle is released.
 */
#include "game/vehicles/CarSoundSystem_Mivo.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/EngineSoundSynth.h"
#include "engine/core/Math.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/vehicles/MonsterTruckController.h"

void CarSoundSystem_Mivo::remapReferences(const eng::RefMap& map) {
    map.remap(CControl);
    map.remap(RC);
}

void CarSoundSystem_Mivo::awake() {
    if (!RC) return;
    RC->gameObject().setActive(true);
    RC->masterVolume = 1;
}

void CarSoundSystem_Mivo::start() { rpm = idle; }

void CarSoundSystem_Mivo::update() {
    if (!RC || !CControl) return;
    const float throttle = CControl->verticalInput;
    if (UserControl && throttle > -kIdleThrottle && throttle < kIdleThrottle) {
        const float t = eng::clamp01(world().time().deltaTime);
        // Removes a fraction deltaTime of the current rpm: at 0.02 s, 1000 becomes 980. Clamping
        // the fraction to 1 stops a long frame from overshooting below zero. The fields rpm and
        // value keep their last figures here.
        RC->rpm = RC->rpm + (0 - RC->rpm) * t;
        return;
    }
    const eng::RigidBody* body = CControl->body();
    const float v = body ? body->velocity().length() : 0.0f;
    value = std::fabs(v * kSpeedScale) * accelerationSpeed;
    // With the defaults, 0.05 m/s gives 0.05 * 100 * 1000 = 5000 rpm. The inner max keeps the
    // upper bound from falling below idle, which std::clamp requires.
    rpm = std::clamp(value, idle, std::max(idle, maxRPM));
    RC->rpm = rpm;
}
