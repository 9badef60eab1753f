// The OpenGL renderer. Draws the 3D view into its own frame buffer object
// (multisampled when asked for, smaller than the window at a render scale
// below 1), copies it to the window in one pass, draws the UI over it at the
// window's size and swaps.
//
// Shaders are GLSL 330 core written so that swapping the header for
// "#version 300 es" with default precisions gives valid ES 3.0 shaders.
#pragma once

#include <memory>
#include <string>

#include "engine/render/Renderer.h"

namespace eng {

class SdlWindow;
class GlBackend;

class GlRenderer : public Renderer {
public:
    // The window must be open (its GL context current) while frames are
    // drawn. At shutdown the window may go first: the renderer then frees
    // nothing on the GPU (the context took it all) and never touches the
    // window again. If GL set-up fails, `ok()` is false, a line is logged and
    // frames are skipped (the game keeps running).
    // `programCacheFolder`: where linked shader programs are kept between
    // starts (the data folder's "shaders"); empty compiles them every start.
    explicit GlRenderer(SdlWindow& window, const std::string& programCacheFolder = {});
    ~GlRenderer() override;

    bool ok() const;
    Vec2 viewportSize() const override;
    bool captureLastFrame(Texture& out) override;
    bool snapshot(const SnapshotRequest& request, Texture& out) override;
    void setQuality(const RenderQuality& q) override;
    bool softwareRasterizer() const override;
    // Keeps every frame readable by captureLastFrame after it was shown: the
    // frame is finished in the renderer's own buffer and copied to the
    // window (one more full-window copy). Off by default: frames are
    // finished in the window itself, and only screenshots read them.
    void setKeepFrames(bool keep);
    int shadowMapSize = 2048;  // texels per side of the directional shadow map, 256..8192, default 2048

protected:
    void renderFrame(World& world) override;

private:
    SdlWindow& window_;
    std::unique_ptr<GlBackend> gl_;
};

}  // namespace eng
