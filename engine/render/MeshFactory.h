// Procedural meshes: primitives for props and the extruded ground strips of
// the side-view tracks. Every mesh comes with normals, tangents, uvs, white
// vertex colours (or the strip's colours) and fitted bounds. Sizes below a
// small minimum are raised to it (and logged) so no degenerate mesh results.
#pragma once

#include <span>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace eng {

enum class Axis { X, Y, Z };

// Look of an extruded strip.
struct StripStyle {
    float bottomY = -20;                        // m, world y the side faces reach down to, default -20
    Color topColor = Color(0.35f, 0.6f, 0.25f);  // colour of the driving surface, default grass green
    Color sideTopColor = Color(0.45f, 0.32f, 0.2f);     // side colour just under the surface, default soil
    Color sideBottomColor = Color(0.25f, 0.17f, 0.1f);  // side colour at bottomY, default dark soil
    bool backSide = true;                       // also build the far side face (z = +width/2), default on
    float uvScale = 0.25f;                      // 1/m, texture repeats per metre along the strip, default 0.25
};

class MeshFactory {
public:
    // Centred on the origin, edges of `size` (m).
    static MeshPtr box(const Vec3& size = Vec3::one());
    // Centred on the origin along `axis`, flat caps.
    static MeshPtr cylinder(float radius = 0.5f, float height = 1, int segments = 24, Axis axis = Axis::Y);
    static MeshPtr sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    // Total length `height` including both hemispheres (raised to 2*radius).
    static MeshPtr capsule(float radius = 0.5f, float height = 2, int segments = 24, int rings = 8,
                           Axis axis = Axis::Y);
    // In the x/y plane, facing -z (towards a camera that looks along +z).
    static MeshPtr quad(const Vec2& size = Vec2(1, 1));
    // A polyline profile in the x/y plane (points in increasing order of x
    // are the usual case, any order works) extruded along z from -width/2 to
    // +width/2: the top faces are the driving surface, the side faces drop
    // from the profile down to style.bottomY. Fewer than two points gives an
    // empty mesh and a log line.
    static MeshPtr extrudedStrip(std::span<const Vec2> profile, float width, const StripStyle& style = {});
};

}  // namespace eng
