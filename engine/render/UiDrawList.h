// What the user interface asks the renderer to draw on top of the 3D view:
// textured, coloured quads in window pixels (origin top-left), in order.
// The UI system refills it every frame (capacity is kept: no allocation).
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace eng {

struct UiQuad {
    // Corners in window pixels, clockwise from top-left: lets radial fills
    // and rotated widgets use any quadrilateral.
    Vec2 p[4];
    Vec2 uv[4];
    Color color;
    const Texture* texture = nullptr;  // nullptr: plain colour
};

struct UiDrawList {
    std::vector<UiQuad> quads;
    void clear() { quads.clear(); }
};

}  // namespace eng
