// The headless renderer: no GPU, a fixed viewport (1280x720 unless set), and
// every registration and projection of the real one. Frames are counted and
// culling is computed so tests can check visibility without a display.
#pragma once

#include "engine/render/Renderer.h"

namespace eng {

class NullRenderer : public Renderer {
public:
    explicit NullRenderer(Vec2 viewport = Vec2(1280, 720));
    Vec2 viewportSize() const override { return viewport_; }
    // Sizes below 1x1 are raised to 1x1 (and logged).
    void setViewportSize(Vec2 size);

protected:
    void renderFrame(World& world) override;

private:
    Vec2 viewport_;
};

}  // namespace eng
