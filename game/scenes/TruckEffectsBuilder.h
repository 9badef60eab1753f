// Gives a built truck its wheel effects and engine sound: on every wheel a
// WheelSkid with tyre smoke (on the steering knuckle, so it does not spin
// with the tyre) and, for race trucks, the squeal and impact sounds; on the
// truck the layered engine synthesiser driven by CarSoundSystem_Mivo and the
// controller's own engine loop with this truck's clip.
#pragma once

#include "engine/audio/AudioClip.h"
#include "game/content/PresentationSettings.h"
#include "game/scenes/TruckRigBuilder.h"

class MonsterTruckController;

namespace td {

class TruckEffectsBuilder {
public:
    explicit TruckEffectsBuilder(const PresentationSettings& settings, float wheelRadius);

    // Smoke and skid on every wheel; sounds only when `withSound`.
    void addWheels(const TruckRig& rig, bool withSound);
    // Engine synthesiser and CarSoundSystem_Mivo; `gain` trims the engine layers.
    void addEngine(const TruckRig& rig, MonsterTruckController& mtc, float gain);
    // The controller's own loop for a truck whose engine idles at `rpm`.
    static eng::ClipRef engineLoop(float rpm, int variant);

private:
    PresentationSettings settings_;
    float wheelRadius_;
    eng::ClipRef squeal_, impact_;
};

}  // namespace td
