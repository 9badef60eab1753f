/*
 * Fills the frame counters without drawing anything: it builds the main camera's view frustum,
 * tests the bounds of each registered mesh against it and counts the mesh as drawn or culled. Draw
 * calls stay at 0, and without a main camera only the UI quad count is set.
 */
#include "engine/render/NullRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"

namespace eng {

NullRenderer::NullRenderer(Vec2 viewport) { setViewportSize(viewport); }

void NullRenderer::setViewportSize(Vec2 size) {
    // The negated comparison also catches NaN, which then becomes 1. The height must not be 0
    // because renderFrame divides by it.
    if (!(size.x >= 1) || !(size.y >= 1)) {
        Log::error("headless viewport size below 1x1; using at least 1x1");
        size = {size.x >= 1 ? size.x : 1, size.y >= 1 ? size.y : 1};
    }
    viewport_ = size;
}

void NullRenderer::renderFrame(World&) {
    // Taking the path clears the request, so each request is logged once, not every frame.
    if (screenshotPending()) {
        Log::error("screenshot " + takeScreenshotPath() + " skipped: the headless renderer draws no pixels");
    }
    stats_.drawCalls = 0;
    stats_.triangles = 0;
    stats_.meshesDrawn = 0;
    stats_.meshesCulled = 0;
    stats_.particlesDrawn = 0;
    stats_.uiQuads = static_cast<int>(ui_.quads.size());
    Camera* cam = mainCamera();
    if (!cam) return;
    Frustum frustum(cam->projectionMatrix(viewport_.x / viewport_.y) * cam->viewMatrix());
    for (MeshRenderer* mr : meshRenderers()) {
        if (!mr->mesh || mr->mesh->triangleCount() == 0) continue;
        const Transform& t = mr->transform();
        Mat4 model = Mat4::trs(t.position(), t.rotation(), t.lossyScale());
        // A mesh without bounds cannot be tested, so it counts as drawn.
        if (mr->mesh->hasBounds() && !frustum.intersects(mr->mesh->bounds(), model)) {
            ++stats_.meshesCulled;
            continue;
        }
        ++stats_.meshesDrawn;
        stats_.triangles += static_cast<int>(mr->mesh->triangleCount());
    }
    for (ParticleSystem* ps : particleSystems()) stats_.particlesDrawn += ps->particleCount();
}

}  // namespace eng
