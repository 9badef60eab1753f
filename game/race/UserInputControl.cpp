/*
 * Moves the throttle one fixed step per update according to the pedal flags, and publishes the
 * instance through a static pointer from start until its destruction.
 */
#include "game/race/UserInputControl.h"

#include "engine/scene/World.h"

UserInputControl* UserInputControl::uic = nullptr;

namespace {
[[maybe_unused]] const bool kResetRegistered =
    (eng::World::registerStaticReset([] { UserInputControl::uic = nullptr; }), true);
}

void UserInputControl::start() { uic = this; }

void UserInputControl::onDestroy() {
    if (uic == this) uic = nullptr;
}

void UserInputControl::update() {
    if (_Acceleration && !_Brake) {
        // The limit is tested before the step, so 0.95 can still become 1.05.
        if (Acceleration < 1) Acceleration += kRampStep;
    } else if (_Acceleration && _Brake) {
        // Both pedals: the throttle stays where it is.
    } else if (_Brake) {
        if (Acceleration > -1) Acceleration += -kRampStep;
    } else if (Acceleration > 0) {
        Acceleration -= kReleaseStep;
        // Stops at zero: 0.1 would otherwise release to -0.1, which is reverse.
        if (Acceleration < 0) Acceleration = 0;
    } else if (Acceleration < 0) {
        Acceleration += kReleaseStep;
        if (Acceleration > 0) Acceleration = 0;
    }
}
