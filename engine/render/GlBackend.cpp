/*
 * Draws a Renderer's frame with OpenGL: shadow map, background, opaque meshes, transparent meshes,
 * particles, then the UI. render() sizes the targets, collects visible meshes into two lists,
 * picks the lights and draws into an off-screen scene target, which is then copied to the frame
 * that is shown; the UI goes on top at window size. Scratch vectors, GPU buffers and targets are
 * members, reused from frame to frame. A GL context must be current for the calls, and capture()
 * can read a frame back only if setKeepFrames(true) was in force when it was drawn.
 */
#include "engine/render/GlBackend.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/GlApi.h"
#include "engine/render/GlProgramCache.h"
#include "engine/render/GlShaders.h"
#include "engine/render/ImageIO.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"

namespace eng {

namespace {

constexpr uint64_t kEvictAge = 300;  // frames a GPU copy may go unused before it is freed

Mat4 modelOf(const Transform& t) { return Mat4::trs(t.position(), t.rotation(), t.lossyScale()); }

Color scaled(const Color& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }

}  // namespace

GlBackend::GlBackend(bool gles, int msaaSamples, const std::string& programCacheFolder) : gles_(gles) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // The request is capped at what the driver offers, and one sample counts as off: asking for 16
    // where 8 are offered gives 8, asking for 1 gives 0. setMsaa() applies the same rule later
    // with maxSamples_.
    msaa_ = std::clamp(msaaSamples, 0, std::max(0, int(maxSamples)));
    if (msaa_ == 1) msaa_ = 0;
    maxSamples_ = std::max(0, int(maxSamples));
    if (const GLubyte* name = glGetString(GL_RENDERER)) {
        std::string n(reinterpret_cast<const char*>(name));
        software_ = n.find("llvmpipe") != std::string::npos || n.find("softpipe") != std::string::npos ||
                    n.find("SwiftShader") != std::string::npos || n.find("Software") != std::string::npos;
    }
    ok_ = buildPrograms(gles, programCacheFolder);
    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glGenBuffers(1, &quadIbo_);

    // Attribute pointers are recorded in the bound VAO together with the buffer bound at that
    // moment, so the VBO is bound before its pointers are set. Locations 0, 2 and 3 carry
    // position, colour and texture coordinates; GL_TRUE on the colour turns bytes 0..255 into
    // 0..1.
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), (void*)offsetof(QuadVertex, pos));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(QuadVertex), (void*)offsetof(QuadVertex, color));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), (void*)offsetof(QuadVertex, uv));
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, pos));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), (void*)offsetof(UiVertex, color));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, uv));
    glBindVertexArray(0);
    ensureQuadIndices(1024);
    opaque_.reserve(1024);
    transparent_.reserve(256);
    if (!ok_) Log::error("the renderer's shaders failed to build; frames will not be drawn");
}

GlBackend::~GlBackend() {
    if (!glContextAlive()) return;
    releaseTargets();
    releaseFinal();
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &particleVao_);
    glDeleteVertexArrays(1, &uiVao_);
    glDeleteBuffers(1, &particleVbo_);
    glDeleteBuffers(1, &uiVbo_);
    glDeleteBuffers(1, &quadIbo_);
}

const Material& GlBackend::fallbackMaterial() {
    static const Material m;
    return m;
}

// Builds the five programs and looks up the mesh uniforms. && stops at the first failure, in which
// case mu_ is not filled. The cache object lives just for this call.
bool GlBackend::buildPrograms(bool gles, const std::string& cacheFolder) {
    const char* h = gles ? glsl::kEsHeader : glsl::kDesktopHeader;
    GlProgramCache cache(cacheFolder);
    GlProgramCache* c = &cache;
    bool ok = meshProgram_.build("mesh", h, glsl::kMeshVertex, glsl::kMeshFragment, c) &&
              shadowProgram_.build("shadow", h, glsl::kShadowVertex, glsl::kShadowFragment, c) &&
              skyProgram_.build("sky", h, glsl::kSkyVertex, glsl::kSkyFragment, c) &&
              particleProgram_.build("particle", h, glsl::kParticleVertex, glsl::kParticleFragment, c) &&
              uiProgram_.build("ui", h, glsl::kUiVertex, glsl::kUiFragment, c);
    if (!ok) return false;
    const GlProgram& p = meshProgram_;
    // The list fills mu_ by position, so its order has to follow the order of the struct's fields;
    // a swapped pair would compile and send values to the wrong uniforms.
    mu_ = {p.loc("uModel"),        p.loc("uViewProj"),    p.loc("uNormalMat"),  p.loc("uLightViewProj"),
           p.loc("uColor"),        p.loc("uEmission"),    p.loc("uUseTexture"), p.loc("uVertexColors"),
           p.loc("uLit"),          p.loc("uTex"),         p.loc("uAmbient"),    p.loc("uCameraPos"),
           p.loc("uHasDir"),       p.loc("uDirToLight"),  p.loc("uDirColor"),   p.loc("uShadows"),
           p.loc("uShadowMap"),    p.loc("uShadowTexel"), p.loc("uLocalCount"), p.loc("uLocalPos"),
           p.loc("uLocalColor"),   p.loc("uLocalDir"),    p.loc("uLocalCone")};
    return true;
}

// ---- targets ----

void GlBackend::setKeepFrames(bool keep) {
    if (keep == keepFrames_) return;
    keepFrames_ = keep;
    // The last frame may lie in the target released below, so capture() has to refuse until
    // another frame has been kept.
    frameValid_ = false;
    if (!keep) releaseFinal();
}

void GlBackend::setMsaa(int samples) {
    int m = std::clamp(samples, 0, maxSamples_);
    if (m == 1) m = 0;
    if (m == msaa_) return;
    msaa_ = m;
    // The sample count is fixed when storage is allocated, so the targets are dropped and the next
    // render() builds them anew.
    releaseTargets();
}

void GlBackend::releaseFinal() {
    if (finalFbo_) glDeleteFramebuffers(1, &finalFbo_);
    if (finalColor_) glDeleteRenderbuffers(1, &finalColor_);
    finalFbo_ = finalColor_ = 0;
    finalWidth_ = finalHeight_ = 0;
}

// A full-size target the stretched 3D view and the UI are drawn into when
// the view is drawn smaller than the window.
void GlBackend::ensureFinal(int w, int h) {
    if (w == finalWidth_ && h == finalHeight_ && finalFbo_) return;
    releaseFinal();
    finalWidth_ = w;
    finalHeight_ = h;
    glGenFramebuffers(1, &finalFbo_);
    glGenRenderbuffers(1, &finalColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, finalColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, finalFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, finalColor_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::error("the full-size frame buffer is incomplete at " + std::to_string(w) + "x" + std::to_string(h));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlBackend::releaseTargets() {
    // Without MSAA the resolve names are the scene's own; comparing them first leaves their
    // deletion to the scene lines below.
    if (resolveFbo_ && resolveFbo_ != sceneFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    if (resolveColor_ && resolveColor_ != sceneColor_) glDeleteRenderbuffers(1, &resolveColor_);
    if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
    if (sceneColor_) glDeleteRenderbuffers(1, &sceneColor_);
    if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
    sceneFbo_ = sceneColor_ = sceneDepth_ = resolveFbo_ = resolveColor_ = 0;
    width_ = height_ = 0;
    frameValid_ = false;
}

void GlBackend::ensureTargets(int w, int h) {
    // Rebuilds on a change of size; a change of sample count comes in through setMsaa(), which
    // zeroes the size.
    if (w == width_ && h == height_ && sceneFbo_) return;
    releaseTargets();
    width_ = w;
    height_ = h;
    auto storage = [&](GLuint rb, int samples, GLenum format) {
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        if (samples > 0) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
        else glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    };
    glGenFramebuffers(1, &sceneFbo_);
    glGenRenderbuffers(1, &sceneColor_);
    glGenRenderbuffers(1, &sceneDepth_);
    storage(sceneColor_, msaa_, GL_RGBA8);
    storage(sceneDepth_, msaa_, GL_DEPTH_COMPONENT24);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::error("the off-screen frame buffer is incomplete at " + std::to_string(w) + "x" + std::to_string(h));
    if (msaa_ > 0) {
        glGenFramebuffers(1, &resolveFbo_);
        glGenRenderbuffers(1, &resolveColor_);
        storage(resolveColor_, 0, GL_RGBA8);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::error("the resolve frame buffer is incomplete");
    } else {
        // With no multisampling the scene target doubles as the resolve target, and render() skips
        // the resolve blit when the two are equal.
        resolveFbo_ = sceneFbo_;
        resolveColor_ = sceneColor_;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Makes the square depth texture the shadow pass draws into. The requested size is held to
// 256..8192 and to the driver's texture limit: 16384 becomes 8192 where the driver allows that
// much. A change of size gives the same texture name new storage.
void GlBackend::ensureShadowMap(int size) {
    GLint maxTex = 2048;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
    size = std::clamp(size, 256, std::min(8192, int(maxTex)));
    if (size == shadowSize_ && shadowTex_) return;
    if (!shadowTex_) glGenTextures(1, &shadowTex_);
    if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
    shadowSize_ = size;
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Comparison mode makes a lookup return the result of testing a reference depth against the
    // stored one, not the depth itself.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::error("the shadow frame buffer is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Keeps one index buffer that particles and UI share. Quad q uses vertices 4q to 4q+3 as two
// triangles: q = 1 gives 4, 5, 6 and 4, 6, 7. Capacity at least doubles, so 1025 quads after the
// first 1024 allocate 2048, and slowly growing counts do not reallocate on each frame.
void GlBackend::ensureQuadIndices(size_t quads) {
    if (quads <= quadIboCapacity_) return;
    size_t cap = std::max(quads, quadIboCapacity_ * 2);
    quadIndexScratch_.resize(cap * 6);
    for (size_t q = 0; q < cap; ++q) {
        uint32_t b = uint32_t(q * 4);
        uint32_t* i = &quadIndexScratch_[q * 6];
        i[0] = b; i[1] = b + 1; i[2] = b + 2; i[3] = b; i[4] = b + 2; i[5] = b + 3;
    }
    // The element buffer binding is part of the bound VAO's state; unbinding first keeps this
    // upload from changing the buffer a mesh VAO draws with.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(quadIndexScratch_.size() * sizeof(uint32_t)),
                 quadIndexScratch_.data(), GL_STATIC_DRAW);
    quadIboCapacity_ = cap;
}

// ---- one frame ----

void GlBackend::render(const Renderer& r, int winW, int winH, int shadowMapSize, float renderScale, RenderStats& st,
                       const std::string& screenshotPath) {
    ++frame_;
    st.drawCalls = st.triangles = st.meshesDrawn = st.meshesCulled = st.particlesDrawn = st.uiQuads = 0;
    if (!ok_) return;
    winW = std::max(winW, 1);
    winH = std::max(winH, 1);
    // Factors from 0.999 up count as full size. Below that the view shrinks but keeps at least one
    // pixel a side: 1920x1080 at 0.5 is drawn at 960x540 and stretched later.
    const bool scaled = renderScale < 0.999f;
    int w = scaled ? std::max(1, int(std::lround(float(winW) * renderScale))) : winW;
    int h = scaled ? std::max(1, int(std::lround(float(winH) * renderScale))) : winH;
    ensureTargets(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glViewport(0, 0, w, h);
    // Clearing obeys the write masks, so they are opened before the first glClear.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_BLEND);

    Camera* cam = r.mainCamera();
    // With no camera the view is black, and the UI is still drawn over it.
    if (!cam) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        const Mat4 viewProj = cam->projectionMatrix(float(w) / float(h)) * cam->viewMatrix();
        const Vec3 camPos = cam->transform().position();
        // Collecting comes first because the shadow pass draws from opaque_. The shadow map has to
        // be sized before shadowMatrix(), which reads shadowSize_.
        collect(r, *cam, viewProj, st);
        const Light* dir = pickLights(r, camPos);
        bool shadows = dir && dir->shadows && r.shadowsEnabled;
        ensureShadowMap(shadowMapSize);  // always bound: its sampler must never alias the colour one
        Mat4 lightViewProj;
        if (shadows) {
            lightViewProj = shadowMatrix(*dir, *cam, r.shadowDistance);
            shadowPass(lightViewProj, st);
        }
        // ensureShadowMap() and shadowPass() leave another framebuffer or viewport behind, so the
        // scene's are set again.
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
        glViewport(0, 0, w, h);
        const Color& cc = cam->clearColor;
        glClearColor(cc.r, cc.g, cc.b, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (cam->clearMode == ClearMode::SkyGradient) drawSky(*cam);

        // Set after drawSky(), which turns depth testing and culling off.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        meshProgram_.use();
        setFrameUniforms(r, dir, viewProj, lightViewProj, camPos);
        for (const DrawItem& d : opaque_) drawItem(d, shadows, st);
        if (!transparent_.empty()) {
            // Blending depends on order, so the farthest go first; depth holds the squared
            // distance, which sorts the same as the distance. Depth writes are off so that a near
            // surface does not hide one drawn after it, while the test against opaque meshes still
            // applies.
            std::sort(transparent_.begin(), transparent_.end(),
                      [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            for (const DrawItem& d : transparent_) drawItem(d, shadows, st);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
        drawParticles(r, *cam, viewProj, st);
        glFrontFace(GL_CCW);
    }
    // Resolving samples needs source and target rectangles of equal size, so it is a step of its
    // own and the stretching comes in the blit after it.
    if (resolveFbo_ != sceneFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // The view goes to where the frame is finished in one copy (stretched
    // when drawn smaller), then the UI at the full size over it.
    GLuint shown = 0;
    // Where the frame is finished depends on two flags: not kept, in the window (0); kept at full
    // size, in the resolve target itself; kept and scaled, in the separate full-size target. The
    // UI is drawn into whichever it is, so a captured frame includes it.
    if (keepFrames_) {
        if (scaled) ensureFinal(winW, winH);
        shown = scaled ? finalFbo_ : resolveFbo_;
    } else if (finalFbo_) {
        releaseFinal();
    }
    if (shown != resolveFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shown);
        glBlitFramebuffer(0, 0, w, h, 0, 0, winW, winH, GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shown);
    glViewport(0, 0, winW, winH);
    drawUi(r, winW, winH, st);
    // readBack() takes its source and size from these, so they are set before the screenshot. A
    // screenshot works without kept frames because the window has not been swapped yet.
    shownFbo_ = shown;
    shownWidth_ = winW;
    shownHeight_ = winH;
    frameValid_ = keepFrames_;
    if (!screenshotPath.empty()) {
        readBack(capture_);
        if (ImageIO::savePng(screenshotPath, capture_)) Log::info("screenshot saved: " + screenshotPath);
    }
    if (shown != 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, shown);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, winW, winH, 0, 0, winW, winH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The sweep runs at frames 300, 600, 900 and so on, not on each frame, so a copy can outlive
    // the age limit until the next sweep.
    if (frame_ % kEvictAge == 0) resources_.evict(frame_, kEvictAge);

    GLenum err = glGetError();
    // Static, so the limit of 10 lines is shared by all backends in the process, and an error that
    // repeats on every frame cannot flood the log.
    static int reported = 0;
    if (err != GL_NO_ERROR && reported < 10) {
        ++reported;
        Log::error("OpenGL error " + std::to_string(err) + " while drawing frame " + std::to_string(frame_));
    }
}

// Sorts the drawable meshes into opaque_ and transparent_, starting from empty lists. Culling
// comes before the GPU lookup, so a mesh outside the view does not reach resources_.mesh(). A mesh
// without bounds cannot be tested and is kept.
void GlBackend::collect(const Renderer& r, const Camera& cam, const Mat4& viewProj, RenderStats& st) {
    opaque_.clear();
    transparent_.clear();
    const Frustum frustum(viewProj);
    const Vec3 camPos = cam.transform().position();
    for (const MeshRenderer* mr : r.meshRenderers()) {
        if (!mr->mesh || !mr->isActiveAndEnabled()) continue;
        const Mesh& mesh = *mr->mesh;
        Mat4 model = modelOf(mr->transform());
        if (mesh.hasBounds() && !frustum.intersects(mesh.bounds(), model)) {
            ++st.meshesCulled;
            continue;
        }
        const GlMesh* g = resources_.mesh(mesh, frame_);
        if (!g) continue;
        const Material* mat = mr->material ? mr->material.get() : &GlBackend::fallbackMaterial();
        Vec3 c = model.transformPoint(mesh.hasBounds() ? mesh.bounds().center : Vec3{});
        // Squared distance from the camera to the box centre orders the transparent list. A
        // negative determinant means an odd number of mirrored axes, such as scale (-1, 1, 1),
        // which reverses the triangles' winding.
        DrawItem item{mr, g, mat, model, (c - camPos).sqrLength(), model.det3() < 0};
        (mat->transparent ? transparent_ : opaque_).push_back(item);
    }
}

// Returns the strongest directional light, by intensity times its largest colour channel, and
// fills localLights_ with up to kMaxLocalLights others. The test !(intensity > 0) also skips NaN.
// Starting best at -1 lets a black light be chosen when there is no other; on a tie the first one
// stays.
const Light* GlBackend::pickLights(const Renderer& r, const Vec3& camPos) {
    const Light* dir = nullptr;
    float best = -1;
    localCount_ = 0;
    float score[Renderer::kMaxLocalLights] = {};
    for (const Light* l : r.lights()) {
        if (!l->isActiveAndEnabled() || !(l->intensity > 0)) continue;
        if (l->type == LightType::Directional) {
            float s = l->intensity * std::max({l->color.r, l->color.g, l->color.b});
            if (s > best) {
                best = s;
                dir = l;
            }
            continue;
        }
        // Keep the local lights whose reach comes closest to the camera.
        float s = distance(l->transform().position(), camPos) - std::max(0.0f, l->range);
        // The score is the distance to the edge of the light's range: 25 m away with range 10
        // scores 15, 40 m away with range 30 scores 10 and ranks nearer. When the slots are full,
        // a light replaces the worst one if it scores lower.
        int slot = localCount_ < Renderer::kMaxLocalLights ? localCount_++ : -1;
        if (slot < 0) {
            int worst = 0;
            for (int i = 1; i < Renderer::kMaxLocalLights; ++i)
                if (score[i] > score[worst]) worst = i;
            if (s >= score[worst]) continue;
            slot = worst;
        }
        localLights_[slot] = l;
        score[slot] = s;
    }
    return dir;
}

// Builds an orthographic view along the light over a square of side dist, centred half that far
// ahead of the camera. With dist 60 the centre is 30 ahead, the eye sits 120 back along the light,
// and the depth range ends at 240, about 120 beyond the centre, so casters well in front of the
// view's centre still fall inside it. A distance that is not finite becomes 60.
Mat4 GlBackend::shadowMatrix(const Light& light, const Camera& cam, float dist) const {
    dist = std::isfinite(dist) ? std::clamp(dist, 1.0f, 10000.0f) : 60.0f;
    Vec3 d = light.transform().forward().normalized();
    if (d.sqrLength() == 0) d = {0, -1, 0};
    const float half = dist * 0.5f;
    Vec3 center = cam.transform().position() + cam.transform().forward() * half;
    // The up hint must not be parallel to the light, so a nearly vertical light uses forward
    // instead.
    Quat rot = Quat::lookRotation(d, std::abs(d.y) > 0.99f ? Vec3::forward() : Vec3::up());
    // Snap the centre to whole shadow texels so the shadow edges do not crawl
    // as the camera moves.
    Vec3 right = rot * Vec3::right(), up = rot * Vec3::up();
    // With dist 60 and a 2048 map a texel is about 0.0293; cx = 10 is 341.33 texels, floored to
    // 341, which moves the centre by about -0.01 along right.
    float texel = dist / float(std::max(shadowSize_, 1));
    float cx = dot(center, right), cy = dot(center, up);
    center += right * (std::floor(cx / texel) * texel - cx) + up * (std::floor(cy / texel) * texel - cy);
    Vec3 eye = center - d * (dist * 2);
    return Mat4::orthographic(-half, half, -half, half, 0.05f, dist * 4) * Mat4::view(eye, rot);
}

// Draws the opaque casters' depth as seen from the light; both the renderer and its material must
// allow casting. Culling is off, so thin sheets cast from either side and no winding has to be set
// for mirrored models.
void GlBackend::shadowPass(const Mat4& lightViewProj, RenderStats& st) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the light, more on steep slopes, so that a lit surface
    // does not shadow itself.
    glPolygonOffset(2.0f, 4.0f);
    shadowProgram_.use();
    GlProgram::set(shadowProgram_.loc("uLightViewProj"), lightViewProj);
    const int modelLoc = shadowProgram_.loc("uModel");
    for (const DrawItem& d : opaque_) {
        if (!d.renderer->castShadows || !d.material->castShadows) continue;
        GlProgram::set(modelLoc, d.model);
        glBindVertexArray(d.mesh->vao);
        glDrawElements(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        ++st.drawCalls;
        st.triangles += d.mesh->indexCount / 3;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

// Draws three vertices from an empty VAO, as core GL needs a VAO bound even without attributes;
// the vertex shader has to place them itself. With depth writes off, the meshes drawn next cover
// the sky.
void GlBackend::drawSky(const Camera& cam) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    skyProgram_.use();
    GlProgram::set(skyProgram_.loc("uTop"), cam.skyTop);
    GlProgram::set(skyProgram_.loc("uBottom"), cam.skyBottom);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

void GlBackend::setFrameUniforms(const Renderer& r, const Light* dir, const Mat4& viewProj,
                                 const Mat4& lightViewProj, const Vec3& camPos) {
    GlProgram::set(mu_.viewProj, viewProj);
    GlProgram::set(mu_.lightViewProj, lightViewProj);
    GlProgram::set(mu_.ambient, Vec3(r.ambientColor.r, r.ambientColor.g, r.ambientColor.b));
    GlProgram::set(mu_.cameraPos, camPos);
    // Samplers are given unit numbers: colour from unit 0, shadow map from unit 1. Unit 0 is made
    // active again because drawItem() binds its texture to the active unit.
    GlProgram::set(mu_.tex, 0);
    GlProgram::set(mu_.shadowMap, 1);
    GlProgram::set(mu_.shadowTexel, 1.0f / float(std::max(shadowSize_, 1)));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glActiveTexture(GL_TEXTURE0);
    GlProgram::set(mu_.hasDir, dir ? 1 : 0);
    if (dir) {
        Vec3 toLight = -dir->transform().forward().normalized();
        Color c = scaled(dir->color, std::max(0.0f, dir->intensity));
        GlProgram::set(mu_.dirToLight, toLight);
        GlProgram::set(mu_.dirColor, Vec3(c.r, c.g, c.b));
    }
    // Zero-filled and uploaded at full length, with localCount_ sent along as the number of filled
    // entries.
    float pos[4 * Renderer::kMaxLocalLights] = {}, col[4 * Renderer::kMaxLocalLights] = {};
    float dirs[4 * Renderer::kMaxLocalLights] = {}, cone[4 * Renderer::kMaxLocalLights] = {};
    for (int i = 0; i < localCount_; ++i) {
        const Light& l = *localLights_[i];
        Vec3 p = l.transform().position(), f = l.transform().forward().normalized();
        Color c = scaled(l.color, std::max(0.0f, l.intensity));
        // The cone holds the cosines of the outer edge and of an inner edge at 80 percent:
        // spotAngle 60 gives 30 and 24 degrees, about 0.866 and 0.914. The cosine falls as the
        // angle grows, so the inner value is the larger. Other local lights get a cone as well,
        // and D[3] tells them apart.
        float halfAngle = std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad;
        float* P = pos + 4 * i;
        float* C = col + 4 * i;
        float* D = dirs + 4 * i;
        float* K = cone + 4 * i;
        P[0] = p.x; P[1] = p.y; P[2] = p.z; P[3] = std::max(0.001f, l.range);
        C[0] = c.r; C[1] = c.g; C[2] = c.b; C[3] = 1;
        D[0] = f.x; D[1] = f.y; D[2] = f.z; D[3] = l.type == LightType::Spot ? 1.0f : 0.0f;
        K[0] = std::cos(halfAngle);
        K[1] = std::cos(halfAngle * 0.8f);
    }
    GlProgram::set(mu_.localCount, localCount_);
    glUniform4fv(mu_.localPos, Renderer::kMaxLocalLights, pos);
    glUniform4fv(mu_.localColor, Renderer::kMaxLocalLights, col);
    glUniform4fv(mu_.localDir, Renderer::kMaxLocalLights, dirs);
    glUniform4fv(mu_.localCone, Renderer::kMaxLocalLights, cone);
}

// Draws one mesh; meshProgram_ must be in use with the frame uniforms set. Front faces are
// clockwise here, and counter-clockwise for mirrored models, so that back-face culling removes the
// right side for both.
void GlBackend::drawItem(const DrawItem& d, bool shadowsOn, RenderStats& st) {
    const Material& m = *d.material;
    glFrontFace(d.mirrored ? GL_CCW : GL_CW);
    if (m.doubleSided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    GlProgram::set(mu_.model, d.model);
    // The inverse transpose keeps normals perpendicular to surfaces under uneven scale; the plain
    // model matrix would tilt them.
    GlProgram::setMat3(mu_.normalMat, d.model.inverse().transposed());
    GlProgram::set(mu_.color, m.color);
    GlProgram::set(mu_.emission, Vec3(m.emission.r, m.emission.g, m.emission.b));
    GlProgram::set(mu_.useTexture, m.texture && m.texture->valid() ? 1 : 0);
    GlProgram::set(mu_.vertexColors, m.vertexColors ? 1 : 0);
    GlProgram::set(mu_.lit, m.lit ? 1 : 0);
    GlProgram::set(mu_.shadows, shadowsOn && d.renderer->receiveShadows && m.receiveShadows ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, resources_.texture(m.texture.get(), frame_));
    glBindVertexArray(d.mesh->vao);
    glDrawElements(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++st.drawCalls;
    st.triangles += d.mesh->indexCount / 3;
    ++st.meshesDrawn;
}

// Builds camera-facing quads for the active systems in one vertex array, then draws one batch per
// system with its own texture and blending. It relies on render() having depth testing on and
// turns depth writes off, so opaque meshes hide particles while particles do not hide one another.
// The quads are drawn in list order, not sorted by depth.
void GlBackend::drawParticles(const Renderer& r, const Camera& cam, const Mat4& viewProj, RenderStats& st) {
    particleVerts_.clear();
    particleBatches_.clear();
    const Vec3 right = cam.transform().right(), up = cam.transform().up();
    for (const ParticleSystem* ps : r.particleSystems()) {
        if (!ps->isActiveAndEnabled() || ps->particleCount() == 0) continue;
        size_t first = particleVerts_.size() / 4;
        for (const Particle& p : ps->particles()) {
            Vec3 rx = right * (p.size * 0.5f), uy = up * (p.size * 0.5f);
            Color32 c = Color32::from(p.color);
            particleVerts_.push_back({p.position - rx - uy, c, {0, 0}});
            particleVerts_.push_back({p.position - rx + uy, c, {0, 1}});
            particleVerts_.push_back({p.position + rx + uy, c, {1, 1}});
            particleVerts_.push_back({p.position + rx - uy, c, {1, 0}});
        }
        particleBatches_.push_back({ps, first, particleVerts_.size() / 4 - first});
    }
    if (particleBatches_.empty()) return;
    const size_t quads = particleVerts_.size() / 4;
    ensureQuadIndices(quads);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleVerts_.size() * sizeof(QuadVertex)), particleVerts_.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    particleProgram_.use();
    GlProgram::set(particleProgram_.loc("uViewProj"), viewProj);
    GlProgram::set(particleProgram_.loc("uTex"), 0);
    const int useTex = particleProgram_.loc("uUseTexture");
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    for (const ParticleBatch& b : particleBatches_) {
        // Additive blending keeps the target's alpha and adds colour weighted by the particle's
        // alpha.
        if (b.system->additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        const Texture* tex = b.system->texture.get();
        GlProgram::set(useTex, tex && tex->valid() ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, resources_.texture(tex, frame_));
        // The offset is in bytes into the index buffer: six 4-byte indices per quad, so firstQuad
        // 10 starts at 240. The indices count from the start of the shared vertex array, so no
        // base vertex is needed.
        glDrawElements(GL_TRIANGLES, GLsizei(b.quads * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(b.firstQuad * 6 * sizeof(uint32_t)));
        ++st.drawCalls;
        st.triangles += int(b.quads * 2);
        st.particlesDrawn += int(b.quads);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Quads are drawn in list order, later ones over earlier ones. Just neighbours with the same
// texture are joined, since merging across others would change what lies on top: textures A, A, B,
// A take three draws.
void GlBackend::drawUi(const Renderer& r, int w, int h, RenderStats& st) {
    const auto& quads = r.uiDrawList().quads;
    if (quads.empty()) return;
    uiVerts_.clear();
    for (const UiQuad& q : quads) {
        Color32 c = Color32::from(q.color);
        for (int i = 0; i < 4; ++i) uiVerts_.push_back({q.p[i], c, q.uv[i]});
    }
    ensureQuadIndices(quads.size());
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiVerts_.size() * sizeof(UiVertex)), uiVerts_.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    uiProgram_.use();
    GlProgram::set(uiProgram_.loc("uViewport"), Vec2(float(w), float(h)));
    GlProgram::set(uiProgram_.loc("uTex"), 0);
    // One draw per run of quads sharing a texture.
    for (size_t i = 0; i < quads.size();) {
        size_t j = i + 1;
        while (j < quads.size() && quads[j].texture == quads[i].texture) ++j;
        glBindTexture(GL_TEXTURE_2D, resources_.texture(quads[i].texture, frame_));
        glDrawElements(GL_TRIANGLES, GLsizei((j - i) * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(i * 6 * sizeof(uint32_t)));
        ++st.drawCalls;
        st.triangles += int((j - i) * 2);
        i = j;
    }
    st.uiQuads = int(quads.size());
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void GlBackend::readBack(Texture& out) {
    const int w = shownWidth_, h = shownHeight_;
    out.width = w;
    out.height = h;
    out.rgba.resize(size_t(w) * size_t(h) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, shownFbo_);
    if (shownFbo_ == 0) glReadBuffer(GL_BACK);  // the window's frame, before it is swapped
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    // GL rows run bottom-up; textures and image files top-down.
    const size_t row = size_t(w) * 4;
    rowScratch_.resize(row);
    // Swaps rows from the two ends towards the middle; with h = 5 it swaps 0 with 4 and 1 with 3,
    // and row 2 stays.
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* a = &out.rgba[size_t(y) * row];
        uint8_t* b = &out.rgba[size_t(h - 1 - y) * row];
        std::copy(a, a + row, rowScratch_.data());
        std::copy(b, b + row, a);
        std::copy(rowScratch_.data(), rowScratch_.data() + row, b);
    }
    // Blending leaves its own values in the alpha channel, which could make parts of a saved
    // picture see-through.
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    ++out.revision;
}

bool GlBackend::capture(Texture& out) {
    // Without a kept frame the window's contents may already have been swapped away, so there is
    // nothing dependable to read.
    if (!ok_ || !frameValid_) return false;
    readBack(out);
    return true;
}

}  // namespace eng
