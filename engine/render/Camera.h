// A perspective camera. The renderer draws from the main camera: the first
// enabled Camera on an active object tagged "MainCamera", else the first
// enabled one (in the order they were enabled).
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Mat4.h"
#include "engine/scene/Component.h"

namespace eng {

enum class ClearMode { SolidColor, SkyGradient };

class Camera : public ComponentT<Camera> {
public:
    float fieldOfView = 60;   // degrees, vertical, clamped to 1..179 when used, default 60
    float nearClip = 0.1f;    // m, default 0.1
    float farClip = 1000;     // m, default 1000
    ClearMode clearMode = ClearMode::SolidColor;  // background, default solid colour
    Color clearColor = Color(0.19f, 0.3f, 0.47f);  // background when SolidColor, default dusk blue
    Color skyTop = Color(0.3f, 0.5f, 0.85f);       // gradient colour at the top of the view, default blue
    Color skyBottom = Color(0.85f, 0.9f, 0.95f);   // gradient colour at the bottom of the view, default haze

    // Clip distances and angle as actually used (validated copies of the fields).
    float effectiveFov() const;
    float effectiveNear() const;
    float effectiveFar() const;

    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
    // Window pixels (origin top-left) of a world point for a viewport of the
    // given size; false when the point is behind the camera (or on its plane).
    bool worldToScreen(const Vec3& world, const Vec2& viewport, Vec2& outPixels) const;
    // World direction of the ray through a window pixel.
    Vec3 screenToWorldDirection(const Vec2& pixels, const Vec2& viewport) const;

    void onEnable() override;
    void onDisable() override;
};

}  // namespace eng
