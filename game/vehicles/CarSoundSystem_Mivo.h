// A truck's layered engine sound: hands the engine-sound synthesiser an rpm
// taken from the truck's speed every frame (clamped to idle..maxRPM). With
// UserControl on, a released throttle lets the synthesiser's rpm sink
// towards zero instead, and it jumps back to the speed's rpm once the
// throttle moves again.
#pragma once

#include "engine/scene/Component.h"

namespace eng {
class EngineSoundSynth;
}
class MonsterTruckController;

class CarSoundSystem_Mivo : public eng::ComponentT<CarSoundSystem_Mivo> {
public:
    static constexpr float kSpeedScale = 100;      // rpm factor applied before accelerationSpeed
    static constexpr float kIdleThrottle = 0.03f;  // |throttle| strictly below this counts as released

    MonsterTruckController* CControl = nullptr;  // the truck whose speed and throttle drive the sound, set by the scene
    eng::EngineSoundSynth* RC = nullptr;         // the synthesiser, set by the scene; its object is activated on creation
    float accelerationSpeed = 1000;              // rpm per (100 x m/s) of chassis speed, default 1000
    float maxRPM = 7000;                         // rpm, highest rpm handed over, default 7000
    float idle = 900;                            // rpm, lowest rpm handed over, default 900
    float rpm = 0;                               // rpm last handed over (idle before the first frame), default 0

private:
    bool UserControl = false;                    // idle decay on a released throttle, default off

public:
    float value = 0;                             // rpm of the last frame before clamping, default 0

    void setUserControl(bool on) { UserControl = on; }
    bool userControl() const { return UserControl; }

    void awake() override;
    void start() override;
    void update() override;
    void remapReferences(const eng::RefMap& map) override;
};
