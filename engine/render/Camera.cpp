/*
 * Turns a camera's fields and transform into view and projection matrices, and maps between world
 * points and window pixels. Both mappings go through the effective getters, so odd field values
 * are corrected in one place. Enabling and disabling add the camera to and remove it from the
 * world's Renderer, if there is one.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {

float Camera::effectiveFov() const {
    return std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 1.0f, 179.0f) : 60.0f;
}

float Camera::effectiveNear() const {
    return std::isfinite(nearClip) && nearClip >= 0.001f ? nearClip : 0.001f;
}

float Camera::effectiveFar() const {
    float n = effectiveNear();
    // A far distance not beyond the near one is replaced: near 0.1 with far 0.05 gives 100.
    return std::isfinite(farClip) && farClip > n * 1.001f ? farClip : n * 1000.0f;
}

Mat4 Camera::viewMatrix() const { return Mat4::view(transform().position(), transform().rotation()); }

Mat4 Camera::projectionMatrix(float aspect) const {
    if (!(aspect > 0) || !std::isfinite(aspect)) aspect = 16.0f / 9.0f;
    return Mat4::perspective(effectiveFov(), aspect, effectiveNear(), effectiveFar());
}

bool Camera::worldToScreen(const Vec3& world, const Vec2& viewport, Vec2& out) const {
    if (viewport.x <= 0 || viewport.y <= 0) return false;
    Mat4 vp = projectionMatrix(viewport.x / viewport.y) * viewMatrix();
    Vec4 clip = vp * Vec4(world, 1);
    if (clip.w <= 1e-6f) return false;
    float nx = clip.x / clip.w, ny = clip.y / clip.w;
    // Clip space runs -1..1 with y up, while pixels run down: (0.5, 0.5) in 800x600 lands at (600,
    // 150).
    out = {(nx * 0.5f + 0.5f) * viewport.x, (0.5f - ny * 0.5f) * viewport.y};
    return true;
}

Vec3 Camera::screenToWorldDirection(const Vec2& px, const Vec2& viewport) const {
    if (viewport.x <= 0 || viewport.y <= 0) return transform().forward();
    float nx = px.x / viewport.x * 2 - 1, ny = 1 - px.y / viewport.y * 2;
    float t = std::tan(effectiveFov() * kDeg2Rad * 0.5f);
    float aspect = viewport.x / viewport.y;
    // Undoes the projection on a plane one unit ahead; the pixel (600, 150) gives nx = ny = 0.5
    // again.
    Vec3 local{nx * t * aspect, ny * t, 1};
    return (transform().rotation() * local).normalized();
}

void Camera::onEnable() {
    if (auto* r = world().findSystem<Renderer>()) r->add(this);
}

void Camera::onDisable() {
    if (auto* r = world().findSystem<Renderer>()) r->remove(this);
}

}  // namespace eng
