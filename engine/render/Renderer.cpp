/*
 * Keeps the lists of cameras, lights, meshes and particle systems that a back-end draws from, and
 * times each frame. Components add and remove themselves; the first afterUpdate() also scans the
 * World for those enabled earlier, then hands over to the back-end's renderFrame(). The lists hold
 * plain pointers, so a component must be removed before it is destroyed.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"

namespace eng {

namespace {
template <class T>
void addOnce(std::vector<T*>& v, T* p) {
    // Skipping duplicates lets adoptExisting() meet components that already registered themselves
    // without listing them twice.
    if (p && std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}
template <class T>
void removeKeepOrder(std::vector<T*>& v, T* p) {
    // Order is kept because mainCamera() picks by position in the list.
    auto it = std::find(v.begin(), v.end(), p);
    if (it != v.end()) v.erase(it);
}
}  // namespace

void Renderer::add(Camera* c) { addOnce(cameras_, c); }
void Renderer::remove(Camera* c) { removeKeepOrder(cameras_, c); }
void Renderer::add(Light* l) { addOnce(lights_, l); }
void Renderer::remove(Light* l) { removeKeepOrder(lights_, l); }
void Renderer::add(MeshRenderer* m) { addOnce(meshRenderers_, m); }
void Renderer::remove(MeshRenderer* m) { removeKeepOrder(meshRenderers_, m); }
void Renderer::add(ParticleSystem* p) { addOnce(particleSystems_, p); }
void Renderer::remove(ParticleSystem* p) { removeKeepOrder(particleSystems_, p); }

// The first enabled camera tagged MainCamera wins; failing that the first enabled one, and nullptr
// if there is none.
Camera* Renderer::mainCamera() const {
    Camera* first = nullptr;
    for (Camera* c : cameras_) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->gameObject().compareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

bool Renderer::worldToScreen(const Vec3& world, Vec2& out) const {
    Camera* cam = mainCamera();
    return cam && cam->worldToScreen(world, viewportSize(), out);
}

void Renderer::adoptExisting(World& world) {
    for (const auto& obj : world.objects()) {
        if (obj->isTemplate() || obj->isDestroyed() || !obj->activeInHierarchy()) continue;
        for (const auto& comp : obj->components()) {
            Component* c = comp.get();
            if (!c->isActiveAndEnabled()) continue;
            if (auto* cam = dynamic_cast<Camera*>(c)) add(cam);
            else if (auto* l = dynamic_cast<Light*>(c)) add(l);
            else if (auto* m = dynamic_cast<MeshRenderer*>(c)) add(m);
            else if (auto* p = dynamic_cast<ParticleSystem*>(c)) add(p);
        }
    }
}

void Renderer::setQuality(const RenderQuality& q) {
    quality_.msaaSamples = std::clamp(q.msaaSamples, 0, 8);
    // Zero or less turns shadows off, while a small positive size is raised: 100 becomes 256.
    quality_.shadowMapSize = q.shadowMapSize <= 0 ? 0 : std::clamp(q.shadowMapSize, 256, 8192);
    // std::clamp would let NaN through, so non-finite values fall back to the default instead.
    quality_.shadowDistance = std::isfinite(q.shadowDistance) ? std::clamp(q.shadowDistance, 5.0f, 500.0f) : 60.0f;
    quality_.particleShare = std::isfinite(q.particleShare) ? std::clamp(q.particleShare, 0.0f, 1.0f) : 1.0f;
    quality_.renderScale = std::isfinite(q.renderScale) ? std::clamp(q.renderScale, 0.25f, 1.0f) : 1.0f;
    // These public switches are overwritten here, so a caller's own values must be set after
    // setQuality().
    shadowsEnabled = quality_.shadowMapSize > 0;
    shadowDistance = quality_.shadowDistance;
}

void Renderer::afterUpdate(World& world) {
    if (!scanned_) {
        scanned_ = true;
        adoptExisting(world);
    }
    // The scan above is left out of the measured time.
    auto t0 = std::chrono::steady_clock::now();
    renderFrame(world);
    renderSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++stats_.frames;
}

}  // namespace eng
