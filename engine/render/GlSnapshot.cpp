// Off-screen pictures of part of the scene (GlBackend::snapshot): its own
// frame buffer at the picture's size times the supersampling, the mesh pass
// only (no shadows, sky, particles or UI), read back and averaged down with
// the alpha kept.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/GlApi.h"
#include "engine/render/GlBackend.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"

namespace eng {

namespace {

// Frame buffer objects that free themselves.
struct SnapshotTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    // Leaves the new frame buffer bound, which complete() and the drawing that follows depend on.
    SnapshotTarget(int w, int h) {
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &color);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    // Goes back to the window's frame buffer before deleting, on every return path of snapshot().
    ~SnapshotTarget() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &color);
        glDeleteRenderbuffers(1, &depth);
    }
    bool complete() const { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }
};

}  // namespace

// Walks the hierarchy depth first and sorts drawable meshes into the opaque and transparent lists.
// The requested root is taken even when it is inactive itself, while an inactive child hides its
// whole subtree. The items hold raw pointers to scene objects, so they must be used before the
// scene changes.
void GlBackend::collectSubtree(const GameObject& obj, bool isRoot) {
    if (!isRoot && !obj.activeSelf()) return;
    std::vector<MeshRenderer*> found;
    obj.getComponents(found);
    for (const MeshRenderer* mr : found) {
        if (!mr->mesh || !mr->enabled()) continue;
        const GlMesh* g = resources_.mesh(*mr->mesh, frame_);
        if (!g) continue;
        const Transform& t = mr->transform();
        Mat4 model = Mat4::trs(t.position(), t.rotation(), t.lossyScale());
        const Material* mat = mr->material ? mr->material.get() : &GlBackend::fallbackMaterial();
        // A negative determinant means the scale mirrors the mesh, which reverses the winding of
        // its triangles.
        DrawItem item{mr, g, mat, model, 0, model.det3() < 0};
        (mat->transparent ? transparent_ : opaque_).push_back(item);
    }
    for (const Transform* c : obj.transform().children()) collectSubtree(c->gameObject(), false);
}

bool GlBackend::snapshot(const Renderer& r, const SnapshotRequest& req, int shadowMapSize, Texture& out) {
    if (!ok_ || !req.root) return false;
    const int ss = std::clamp(req.supersample, 1, 4);
    const int w = std::clamp(req.width, 1, 2048), h = std::clamp(req.height, 1, 2048);
    const int bw = w * ss, bh = h * ss;
    // These are the backend's shared draw lists, emptied here and again after drawing, so a
    // snapshot must not run while other code still needs their contents.
    opaque_.clear();
    transparent_.clear();
    collectSubtree(*req.root, true);
    ensureShadowMap(shadowMapSize);  // its sampler must stay bound to a depth texture

    // At the limits this is 2048 * 4 = 8192 pixels per side, which a driver may refuse; hence the
    // completeness test.
    SnapshotTarget target(bw, bh);
    if (!target.complete()) {
        Log::error("snapshot: the off-screen frame buffer is incomplete at " + std::to_string(bw) + "x" +
                   std::to_string(bh));
        return false;
    }
    glViewport(0, 0, bw, bh);
    // glClear obeys the write masks, so a mask left off by earlier drawing would leave old depth
    // or colour in place.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(req.background.r, req.background.g, req.background.b, req.background.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);

    // Finiteness is tested first because clamp passes NaN through unchanged.
    const float fov = std::clamp(std::isfinite(req.fieldOfView) ? req.fieldOfView : 30.0f, 1.0f, 179.0f);
    const Mat4 viewProj = Mat4::perspective(fov, float(w) / float(h), 0.1f, 500) * Mat4::view(req.eye, req.rotation);
    meshProgram_.use();
    GlProgram::set(mu_.viewProj, viewProj);
    GlProgram::set(mu_.lightViewProj, Mat4::identity());
    GlProgram::set(mu_.ambient, Vec3(req.ambient.r, req.ambient.g, req.ambient.b));
    GlProgram::set(mu_.cameraPos, req.eye);
    GlProgram::set(mu_.tex, 0);
    GlProgram::set(mu_.shadowMap, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    // Back to unit 0, where uTex reads; a texture bound while unit 1 is active would displace the
    // shadow map.
    glActiveTexture(GL_TEXTURE0);
    Vec3 toLight = -req.lightDirection.normalized();
    // A zero direction cannot be normalized into a usable one, so light from straight above stands
    // in.
    if (toLight.sqrLength() == 0) toLight = {0, 1, 0};
    GlProgram::set(mu_.hasDir, 1);
    GlProgram::set(mu_.dirToLight, toLight);
    GlProgram::set(mu_.dirColor, Vec3(req.lightColor.r, req.lightColor.g, req.lightColor.b));
    GlProgram::set(mu_.localCount, 0);
    RenderStats scratch;
    for (const DrawItem& d : opaque_) drawItem(d, false, scratch);
    if (!transparent_.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent surfaces still test against opaque depth but do not write their own, so they
        // cannot hide one another.
        glDepthMask(GL_FALSE);
        for (const DrawItem& d : transparent_) drawItem(d, false, scratch);
        // Depth writes are turned on again so that later depth clears take effect.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glFrontFace(GL_CCW);
    glBindVertexArray(0);

    std::vector<uint8_t> big(size_t(bw) * size_t(bh) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE, big.data());
    opaque_.clear();
    transparent_.clear();

    // Average each block down, colours weighted by their alpha so the edges
    // keep the truck's colour instead of the background's; GL rows run bottom-up.
    out.width = w;
    out.height = h;
    out.rgba.assign(size_t(w) * size_t(h) * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    // Flips rows while sampling: with h = 2 and ss = 2, output row 0 reads GL rows
                    // 3 and 2, the top of the picture.
                    const uint8_t* p = &big[(size_t(bh - 1 - (y * ss + sy)) * size_t(bw) + size_t(x * ss + sx)) * 4];
                    float a = p[3] / 255.0f;
                    for (int c = 0; c < 3; ++c) sum[c] += p[c] * a;
                    sum[3] += a;
                }
            uint8_t* o = &out.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            // With ss = 2, one opaque red sample and three empty ones sum to 255 and 1, so red
            // stays 255 while alpha becomes 255 / 4, rounded to 64. A block with no coverage would
            // divide by zero and is set to black.
            for (int c = 0; c < 3; ++c) o[c] = sum[3] > 0 ? uint8_t(std::lround(sum[c] / sum[3])) : 0;
            o[3] = uint8_t(std::lround(sum[3] * 255.0f / float(ss * ss)));
        }
    // The new revision makes GlResources::texture() upload these pixels again if the texture was
    // already on the GPU.
    ++out.revision;
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        Log::error("snapshot: OpenGL error " + std::to_string(err));
        return false;
    }
    (void)r;
    return true;
}

}  // namespace eng
