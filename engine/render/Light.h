// Scene lights. The renderer uses the strongest enabled directional light
// (with a shadow map when its `shadows` flag is on) plus up to
// Renderer::kMaxLocalLights point and spot lights nearest to the camera.
// Directional and spot lights shine along the object's forward (+z) axis.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {

enum class LightType { Directional, Point, Spot };

class Light : public ComponentT<Light> {
public:
    LightType type = LightType::Directional;  // default directional
    Color color = Color::white();             // default white
    float intensity = 1;                      // multiplier, negative taken as 0, default 1
    float range = 10;                         // m, point/spot reach (light is 0 beyond), default 10
    float spotAngle = 30;                     // degrees, full cone angle of a spot, clamped to 1..179, default 30
    bool shadows = true;                      // directional only: casts shadows, default on

    void onEnable() override;
    void onDisable() override;
};

}  // namespace eng
