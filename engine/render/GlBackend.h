// The GL side of GlRenderer: programs, frame buffers, resource caches and
// the passes of one frame (shadow map, sky, meshes, particles, UI, resolve,
// read-back). Internal to the renderer; needs the GL context current.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Color32.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlResources.h"
#include "engine/render/Mat4.h"
#include "engine/render/Renderer.h"

namespace eng {

class Camera;
class Light;
struct Material;
class MeshRenderer;
class ParticleSystem;

class GlBackend {
public:
    // `programCacheFolder`: where linked shader programs are kept between
    // starts (empty: compiled every start).
    GlBackend(bool gles, int msaaSamples, const std::string& programCacheFolder = {});
    ~GlBackend();
    GlBackend(const GlBackend&) = delete;
    GlBackend& operator=(const GlBackend&) = delete;

    bool ok() const { return ok_; }
    // Draws the 3D view into the off-screen target at renderScale of the
    // window size, copies it (stretched) to the window's frame buffer, draws
    // the UI there at the full size and writes `screenshotPath` (when not
    // empty). With keepFrames the view and the UI are finished in a target
    // of the renderer's own and then copied to the window, so capture()
    // can read the frame after it was shown (one more full-window copy).
    void render(const Renderer& r, int width, int height, int shadowMapSize, float renderScale, RenderStats& stats,
                const std::string& screenshotPath);
    void setKeepFrames(bool keep);
    // Changes the multisampling of the 3D view (targets are remade on the next frame).
    void setMsaa(int samples);
    bool softwareRasterizer() const { return software_; }
    // The last frame's pixels (row 0 at the top, alpha 255); false unless
    // frames are kept.
    bool capture(Texture& out);
    // An off-screen picture (GlSnapshot.cpp); the next frame rebinds its own targets.
    bool snapshot(const Renderer& r, const SnapshotRequest& req, int shadowMapSize, Texture& out);

private:
    // What a mesh renderer without a material draws with.
    static const Material& fallbackMaterial();

    struct DrawItem {
        const MeshRenderer* renderer;
        const GlMesh* mesh;
        const Material* material;
        Mat4 model;
        float depth;  // squared distance to the camera (transparent sorting)
        bool mirrored;
    };
    struct MeshUniforms {
        int model, viewProj, normalMat, lightViewProj, color, emission, useTexture, vertexColors, lit, tex,
            ambient, cameraPos, hasDir, dirToLight, dirColor, shadows, shadowMap, shadowTexel, localCount,
            localPos, localColor, localDir, localCone;
    };
    struct QuadVertex {
        Vec3 pos;
        Color32 color;
        Vec2 uv;
    };
    struct UiVertex {
        Vec2 pos;
        Color32 color;
        Vec2 uv;
    };

    bool buildPrograms(bool gles, const std::string& cacheFolder);
    void ensureTargets(int w, int h);
    void releaseTargets();
    void ensureFinal(int w, int h);
    void releaseFinal();
    void ensureShadowMap(int size);
    void ensureQuadIndices(size_t quads);
    void collect(const Renderer& r, const Camera& cam, const Mat4& viewProj, RenderStats& stats);
    const Light* pickLights(const Renderer& r, const Vec3& camPos);
    Mat4 shadowMatrix(const Light& light, const Camera& cam, float distance) const;
    void shadowPass(const Mat4& lightViewProj, RenderStats& stats);
    void drawSky(const Camera& cam);
    void setFrameUniforms(const Renderer& r, const Light* dir, const Mat4& viewProj, const Mat4& lightViewProj,
                          const Vec3& camPos);
    void drawItem(const DrawItem& d, bool shadowsOn, RenderStats& stats);
    void drawParticles(const Renderer& r, const Camera& cam, const Mat4& viewProj, RenderStats& stats);
    void drawUi(const Renderer& r, int w, int h, RenderStats& stats);
    void readBack(Texture& out);
    void collectSubtree(const GameObject& obj, bool isRoot);

    bool ok_ = false;
    bool gles_ = false;
    bool software_ = false;
    int msaa_ = 0;
    uint64_t frame_ = 0;
    int width_ = 0, height_ = 0;
    uint32_t sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;  // multisampled when msaa_ > 0
    uint32_t resolveFbo_ = 0, resolveColor_ = 0;               // == scene ones without msaa
    uint32_t finalFbo_ = 0, finalColor_ = 0;                   // full size, kept frames of a smaller view
    int finalWidth_ = 0, finalHeight_ = 0;
    uint32_t shownFbo_ = 0;                                    // where the last frame was finished (0: the window)
    int shownWidth_ = 0, shownHeight_ = 0;
    int maxSamples_ = 0;
    uint32_t shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    bool frameValid_ = false;
    bool keepFrames_ = false;

    GlProgram meshProgram_, shadowProgram_, skyProgram_, particleProgram_, uiProgram_;
    MeshUniforms mu_{};
    GlResources resources_;
    uint32_t emptyVao_ = 0;
    uint32_t particleVao_ = 0, particleVbo_ = 0;
    uint32_t uiVao_ = 0, uiVbo_ = 0;
    uint32_t quadIbo_ = 0;
    size_t quadIboCapacity_ = 0;

    // Per-frame storage, reused.
    std::vector<DrawItem> opaque_, transparent_;
    const Light* localLights_[Renderer::kMaxLocalLights] = {};
    int localCount_ = 0;
    struct ParticleBatch {
        const ParticleSystem* system;
        size_t firstQuad;
        size_t quads;
    };
    std::vector<QuadVertex> particleVerts_;
    std::vector<ParticleBatch> particleBatches_;
    std::vector<UiVertex> uiVerts_;
    std::vector<uint32_t> quadIndexScratch_;
    Texture capture_;
    std::vector<uint8_t> rowScratch_;
};

}  // namespace eng
