// The OpenGL renderer. Draws into its own frame buffer object at the window's
// drawable size (multisampled when the window asks for it), so screenshots
// and read-backs do not depend on the window being visible, then copies the
// frame to the window and swaps.
//
// Shaders are GLSL 330 core written so that swapping the header for
// "#version 300 es" with default precisions gives valid ES 3.0 shaders.
#pragma once

#include <memory>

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
    explicit GlRenderer(SdlWindow& window);
    ~GlRenderer() override;

    bool ok() const;
    Vec2 viewportSize() const override;
    bool captureLastFrame(Texture& out) override;
    bool snapshot(const SnapshotRequest& request, Texture& out) override;
    void setQuality(const RenderQuality& q) override;
    bool softwareRasterizer() const override;
    int shadowMapSize = 2048;  // texels per side of the directional shadow map, 256..8192, default 2048

protected:
    void renderFrame(World& world) override;

private:
    SdlWindow& window_;
    std::unique_ptr<GlBackend> gl_;
};

}  // namespace eng
