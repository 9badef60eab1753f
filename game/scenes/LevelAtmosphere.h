// Sits on a level's root object: when the level is switched on, it gives the
// race camera the level's sky, the sun its colour and strength, and the
// renderer the level's ambient light (dark on the night level).
#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {
class Camera;
class Light;
}  // namespace eng

class LevelAtmosphere : public eng::ComponentT<LevelAtmosphere> {
public:
    eng::Camera* raceCamera = nullptr;              // camera whose sky changes, default none
    eng::Light* sun = nullptr;                      // the scene's directional light, default none
    eng::Color skyTop{0.3f, 0.55f, 0.9f};           // sky at the top of the view, default blue
    eng::Color skyBottom{0.85f, 0.92f, 0.98f};      // sky at the horizon, default haze
    eng::Color sunColor = eng::Color::white();      // default white
    float sunIntensity = 1;                         // multiplier, default 1
    eng::Color ambient{0.38f, 0.4f, 0.45f};         // renderer ambient, default grey-blue

    void onEnable() override;
    void remapReferences(const eng::RefMap& map) override {
        map.remap(raceCamera);
        map.remap(sun);
    }
};
