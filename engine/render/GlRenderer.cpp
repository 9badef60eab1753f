/*
 * Forwards the renderer interface to a GlBackend that is created only if the window is open at
 * construction. Otherwise gl_ stays null, so calls test it first, and drawing and snapshots also
 * require ok(). A frame takes the pending screenshot path, reads the drawable size, lets the
 * backend draw with the current quality, then swaps.
 */
#include "engine/render/GlRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/GlBackend.h"
#include "engine/render/SdlWindow.h"

namespace eng {

GlRenderer::GlRenderer(SdlWindow& window, const std::string& programCacheFolder) : window_(window) {
    if (!window.isOpen()) {
        Log::error("the GL renderer needs an open window; frames will not be drawn");
        return;
    }
    gl_ = std::make_unique<GlBackend>(window.isGles(), window.settings().msaaSamples, programCacheFolder);
    // The window's sample count is copied into the quality settings so that both start out
    // agreeing with the backend just built.
    quality_.msaaSamples = window.settings().msaaSamples;
}

void GlRenderer::setQuality(const RenderQuality& q) {
    Renderer::setQuality(q);
    // Without shadows the map stays bound (its sampler must not alias the colour one) at the smallest size.
    shadowMapSize = quality_.shadowMapSize > 0 ? quality_.shadowMapSize : 256;
    if (gl_) gl_->setMsaa(quality_.msaaSamples);
}

bool GlRenderer::softwareRasterizer() const { return gl_ && gl_->softwareRasterizer(); }

GlRenderer::~GlRenderer() = default;

bool GlRenderer::ok() const { return gl_ && gl_->ok(); }

Vec2 GlRenderer::viewportSize() const { return window_.drawableSize(); }

bool GlRenderer::captureLastFrame(Texture& out) { return gl_ && gl_->capture(out); }

void GlRenderer::setKeepFrames(bool keep) {
    if (gl_) gl_->setKeepFrames(keep);
}

bool GlRenderer::snapshot(const SnapshotRequest& request, Texture& out) {
    return ok() && gl_->snapshot(*this, request, shadowMapSize, out);
}

void GlRenderer::renderFrame(World&) {
    // Taken before the ok() test so that a screenshot that cannot be made is still named in the
    // log.
    std::string shot = takeScreenshotPath();
    if (!ok()) {
        if (!shot.empty()) Log::error("screenshot " + shot + " skipped: the renderer is not working");
        return;
    }
    Vec2 size = viewportSize();
    gl_->render(*this, int(size.x), int(size.y), shadowMapSize, quality_.renderScale, stats_, shot);
    window_.swap();
}

}  // namespace eng
