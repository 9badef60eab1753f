// The renderer service. Renderer::afterUpdate draws one frame: the main
// camera's view of every enabled MeshRenderer on an active object, lit by the
// enabled lights, then the particle systems, then the UI draw list (filled by
// the UI system earlier in the frame), and presents it.
//
// Components register themselves in onEnable and leave in onDisable. Ones
// that were enabled before the renderer joined the World are picked up by a
// one-time scan of the World's objects on the renderer's first frame.
//
// NullRenderer (headless) keeps the same lists and a viewport of 1280x720,
// so UI layout, projection and worldToScreen work without a GPU.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/render/UiDrawList.h"
#include "engine/scene/World.h"

namespace eng {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;

// Counters of the last drawn frame.
struct RenderStats {
    uint64_t frames = 0;       // frames drawn since start
    int drawCalls = 0;         // in the last frame
    int triangles = 0;         // drawn in the last frame, every pass
    int meshesDrawn = 0;       // mesh renderers drawn (after culling) in the last frame
    int meshesCulled = 0;      // mesh renderers outside the view in the last frame
    int particlesDrawn = 0;    // in the last frame
    int uiQuads = 0;           // in the last frame
};

// What a quality level sets: the costs of a frame that a slow GPU feels.
struct RenderQuality {
    int msaaSamples = 4;         // multisampling of the 3D view, 0..8, default 4
    int shadowMapSize = 2048;    // texels per side of the sun's shadow map; 0 = no shadows; default 2048
    float shadowDistance = 60;   // m, side of the square the shadow covers around the view, default 60
    float particleShare = 1;     // share of particles emitted (bursts, rates and caps), 0..1, default 1
    float renderScale = 1;       // 3D view drawn at this share of the window's width and height, 0.25..1, default 1
};

// An off-screen picture of part of the scene (shop pictures, icons): the
// mesh renderers of `root` and its descendants, from a camera of its own,
// lit by one directional light, on a background whose alpha is kept.
// `root`'s own active flag is ignored and inactive descendants are skipped,
// so an object template or an inactive body can be pictured without ever
// showing in the main view.
struct SnapshotRequest {
    const GameObject* root = nullptr;       // what to draw
    Vec3 eye;                               // world position of the camera
    Quat rotation;                          // world rotation of the camera (it looks along its +z)
    float fieldOfView = 30;                 // deg, vertical, default 30
    int width = 256;                        // px, 1..2048, default 256
    int height = 160;                       // px, 1..2048, default 160
    int supersample = 2;                    // drawn at this multiple and averaged down, 1..4, default 2
    Color background = Color::clear();      // default transparent
    Vec3 lightDirection{0.35f, -0.75f, 0.55f};  // direction the light travels, default from above front left
    Color lightColor = Color::white();      // default white
    Color ambient{0.42f, 0.43f, 0.48f};     // default soft grey
};

class Renderer : public System {
public:
    static constexpr int kMaxLocalLights = 4;  // point + spot lights shaded per frame

    Renderer() = default;
    ~Renderer() override = default;

    // The UI system refills this every frame before the renderer runs; the
    // renderer only reads it (it stays readable after the frame for tests).
    UiDrawList& uiDrawList() { return ui_; }
    const UiDrawList& uiDrawList() const { return ui_; }

    // Size of the drawing surface in window pixels.
    virtual Vec2 viewportSize() const = 0;
    // Projects a world point with the main camera into window pixels
    // (origin top-left). False when there is no main camera or the point is
    // behind it.
    bool worldToScreen(const Vec3& world, Vec2& outPixels) const;
    Camera* mainCamera() const;

    // Writes the next drawn frame to `path` as PNG. A later request before
    // that frame replaces the path. The NullRenderer logs and drops requests.
    void requestScreenshot(std::string path) { screenshotPath_ = std::move(path); }
    bool screenshotPending() const { return !screenshotPath_.empty(); }
    // Copies the last drawn frame into `out` (RGBA, row 0 at the top); false
    // when nothing was drawn or the back-end cannot read back (the GL
    // renderer keeps frames only when asked: GlRenderer::setKeepFrames).
    virtual bool captureLastFrame(Texture& out) { (void)out; return false; }
    // Draws `request` into `out` (RGBA, row 0 at the top) at once; false when
    // the back-end cannot draw (the NullRenderer), `out` then stays as it was.
    virtual bool snapshot(const SnapshotRequest& request, Texture& out) {
        (void)request;
        (void)out;
        return false;
    }

    Color ambientColor = Color(0.35f, 0.37f, 0.42f);  // light added to every lit surface, default grey-blue
    float shadowDistance = 60;  // m, side of the square the directional shadow covers around the view, default 60
    bool shadowsEnabled = true; // master switch for the directional shadow map, default on

    // Applies a quality level (values out of range are clamped).
    virtual void setQuality(const RenderQuality& q);
    const RenderQuality& quality() const { return quality_; }
    // True on a GPU emulated in software (the low level suits it best).
    virtual bool softwareRasterizer() const { return false; }

    const RenderStats& stats() const { return stats_; }
    // Wall-clock seconds spent drawing (and presenting) frames since the start.
    double renderSeconds() const { return renderSeconds_; }

    // ---- registration (components call these) ----
    void add(Camera* c);
    void remove(Camera* c);
    void add(Light* l);
    void remove(Light* l);
    void add(MeshRenderer* m);
    void remove(MeshRenderer* m);
    void add(ParticleSystem* p);
    void remove(ParticleSystem* p);
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<MeshRenderer*>& meshRenderers() const { return meshRenderers_; }
    const std::vector<ParticleSystem*>& particleSystems() const { return particleSystems_; }

    // System: draws the frame (renderFrame) and counts it.
    void afterUpdate(World& world) override;

protected:
    virtual void renderFrame(World& world) = 0;
    // Hands the pending screenshot path over to the back-end (clears it).
    std::string takeScreenshotPath() { return std::exchange(screenshotPath_, {}); }

    RenderStats stats_;
    UiDrawList ui_;
    RenderQuality quality_;

private:
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<MeshRenderer*> meshRenderers_;
    std::vector<ParticleSystem*> particleSystems_;
    std::string screenshotPath_;
    double renderSeconds_ = 0;
    bool scanned_ = false;
    void adoptExisting(World& world);
};

}  // namespace eng
