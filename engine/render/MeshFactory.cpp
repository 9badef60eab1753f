/*
 * Generates ready-to-draw primitive meshes. Each shape clamps its sizes, adds vertices and then
 * triangles to a Builder, and gets its mesh from finish(), which adds tangents and bounds. Sphere
 * and capsule share one routine that revolves a list of rows around an axis. Vertices must come
 * before the triangles that use them, because winding is decided from stored positions and
 * normals.
 */
#include "engine/render/MeshFactory.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"

namespace eng {

namespace {

constexpr float kMinSize = 1e-4f;  // m

float atLeast(float v, float mn, const char* what) {
    // The finite test also turns away NaN and infinity, which would otherwise spread into every
    // vertex.
    if (std::isfinite(v) && v >= mn) return v;
    Log::error(std::string("mesh ") + what + " too small or invalid; using " + std::to_string(mn));
    return mn;
}

int segmentsAtLeast(int v, int mn) { return std::max(v, mn); }

// Orientation map from a Y-axis shape to the requested axis (proper rotations).
Vec3 mapAxis(const Vec3& v, Axis axis) {
    // Y (0, 1, 0) becomes (1, 0, 0) for X and (0, 0, 1) for Z. The one negated component keeps the
    // determinant at +1; a plain swap of two components would mirror the shape.
    switch (axis) {
        case Axis::X: return {v.y, -v.x, v.z};
        case Axis::Z: return {v.x, -v.z, v.y};
        case Axis::Y: break;
    }
    return v;
}

// Collects vertices and triangles; every triangle is wound so that it faces
// along its vertices' normals (clockwise on screen when seen from outside).
struct Builder {
    // Parallel arrays: vertex() appends to all four together, so one index addresses the same
    // vertex in each.
    std::vector<Vec3> pos, nrm;
    std::vector<Vec2> uv;
    std::vector<Color32> col;
    std::vector<uint32_t> idx;
    // The axis and colour are read by each vertex() call, so they must be set before the vertices
    // they apply to.
    Axis axis = Axis::Y;
    Color32 color{};

    uint32_t vertex(const Vec3& p, const Vec3& n, const Vec2& t) {
        pos.push_back(mapAxis(p, axis));
        nrm.push_back(mapAxis(n, axis).normalized());
        uv.push_back(t);
        col.push_back(color);
        return static_cast<uint32_t>(pos.size() - 1);
    }
    // Compares the face direction with the summed corner normals and swaps two corners if they
    // disagree. Callers can therefore pass corners in either order: a box's +x and -x faces use
    // the same corner order, and only the -x one is swapped.
    void tri(uint32_t a, uint32_t b, uint32_t c) {
        Vec3 face = cross(pos[b] - pos[a], pos[c] - pos[a]);
        Vec3 n = nrm[a] + nrm[b] + nrm[c];
        if (dot(face, n) < 0) std::swap(b, c);
        idx.insert(idx.end(), {a, b, c});
    }
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {  // a-b-c-d around the edge
        tri(a, b, c);
        tri(a, c, d);
    }
    // Rows of a grid: row r has `cols + 1` vertices starting at first + r * (cols + 1).
    void grid(uint32_t first, int rows, int cols) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                // With first = 0 and cols = 4 a row holds 5 vertices, so r = 1, c = 2 gives i0 = 7
                // and i1 = 12, and the quad runs 7, 12, 13, 8.
                uint32_t i0 = first + r * (cols + 1) + c;
                uint32_t i1 = i0 + cols + 1;
                quad(i0, i1, i1 + 1, i0 + 1);
            }
    }
    MeshPtr finish(const char* name) const {
        auto mesh = std::make_shared<Mesh>(name);
        mesh->setVertices(pos);
        mesh->setNormals(nrm);
        // Tangents are derived from the triangles, so finish() must come after the last tri() or
        // quad().
        mesh->setTangents(tangents());
        mesh->setUVs(uv);
        mesh->setColors(col);
        mesh->setTriangles(idx);
        mesh->recalculateBounds();
        return mesh;
    }
    // Per-vertex tangents along increasing u, orthogonalised to the normal.
    std::vector<Vec4> tangents() const {
        std::vector<Vec3> acc(pos.size());
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            uint32_t a = idx[t], b = idx[t + 1], c = idx[t + 2];
            Vec3 e1 = pos[b] - pos[a], e2 = pos[c] - pos[a];
            Vec2 d1 = uv[b] - uv[a], d2 = uv[c] - uv[a];
            // Twice the signed area of the triangle in uv space. Near zero, u has no direction
            // across the triangle and the division below would blow up.
            float det = d1.x * d2.y - d2.x * d1.y;
            if (std::abs(det) < 1e-12f) continue;
            // Solves the two edge equations for the position change per unit of u. Edges (2, 0, 0)
            // and (0, 2, 0) with uv steps (1, 0) and (0, 1) give (2, 0, 0).
            Vec3 tan = (e1 * d2.y - e2 * d1.y) / det;
            acc[a] += tan;
            acc[b] += tan;
            acc[c] += tan;
        }
        std::vector<Vec4> out(pos.size());
        for (size_t i = 0; i < pos.size(); ++i) {
            Vec3 n = nrm[i];
            // Subtracting the part along the normal leaves the tangent in the surface plane.
            Vec3 t = (acc[i] - n * dot(n, acc[i])).normalized();
            // With no usable sum, derives a direction from the normal. Crossing with x fails for a
            // normal close to the x axis, so forward is used there.
            if (t.sqrLength() == 0) t = std::abs(n.x) < 0.9f ? cross(Vec3::right(), n).normalized() : Vec3::forward();
            out[i] = Vec4(t, 1);
        }
        return out;
    }
};

// Rows of a lathe (sphere, capsule): (polar angle from +y, vertical offset).
struct LatheRow {
    float theta;
    float yOffset;
};

MeshPtr lathe(float radius, int segments, const std::vector<LatheRow>& rows, Axis axis, const char* name) {
    Builder b;
    b.axis = axis;
    // Length of the outline from top to bottom, arcs plus straight parts, so that v advances
    // evenly along the surface. A capsule of radius 1 and height 4 has pi + 2, about 5.14, and its
    // upper equator row gets v = 1.57 / 5.14, about 0.31.
    float vSpan = 0;
    for (size_t r = 1; r < rows.size(); ++r)
        vSpan += std::abs(rows[r].yOffset - rows[r - 1].yOffset) + radius * (rows[r].theta - rows[r - 1].theta);
    float v = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r > 0)
            v += std::abs(rows[r].yOffset - rows[r - 1].yOffset) + radius * (rows[r].theta - rows[r - 1].theta);
        float st = std::sin(rows[r].theta), ct = std::cos(rows[r].theta);
        // One vertex more than there are segments: the last repeats the first position with u = 1.
        // Sharing the first vertex would run the texture backwards across the closing strip.
        for (int s = 0; s <= segments; ++s) {
            float phi = 2 * kPi * s / segments;
            // The offset moves only the position, so a capsule's straight wall keeps horizontal
            // normals.
            Vec3 n{st * std::cos(phi), ct, st * std::sin(phi)};
            b.vertex(n * radius + Vec3(0, rows[r].yOffset, 0), n,
                     {float(s) / segments, vSpan > 0 ? v / vSpan : 0});
        }
    }
    b.grid(0, static_cast<int>(rows.size()) - 1, segments);
    return b.finish(name);
}

}  // namespace

MeshPtr MeshFactory::box(const Vec3& size) {
    Vec3 h{atLeast(size.x, kMinSize, "box size") * 0.5f, atLeast(size.y, kMinSize, "box size") * 0.5f,
           atLeast(size.z, kMinSize, "box size") * 0.5f};
    Builder b;
    const Vec3 axes[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
    for (int a = 0; a < 3; ++a)
        for (float sign : {1.0f, -1.0f}) {
            // Each face gets four vertices of its own, 24 in all, which keeps normals flat and
            // edges sharp.
            Vec3 n = axes[a] * sign;
            Vec3 u = axes[(a + 1) % 3], w = axes[(a + 2) % 3];
            // For size (2, 4, 6), h is (1, 2, 3); the +x face has centre (1, 0, 0), du (0, 2, 0)
            // and dw (0, 0, 3), so its first corner is (1, -2, -3).
            Vec3 c = scale(n, h);
            Vec3 du = scale(u, h), dw = scale(w, h);
            uint32_t i0 = b.vertex(c - du - dw, n, {0, 0});
            uint32_t i1 = b.vertex(c + du - dw, n, {1, 0});
            uint32_t i2 = b.vertex(c + du + dw, n, {1, 1});
            uint32_t i3 = b.vertex(c - du + dw, n, {0, 1});
            b.quad(i0, i1, i2, i3);
        }
    return b.finish("Box");
}

MeshPtr MeshFactory::cylinder(float radius, float height, int segments, Axis axis) {
    radius = atLeast(radius, kMinSize, "cylinder radius");
    float hh = atLeast(height, kMinSize, "cylinder height") * 0.5f;
    segments = segmentsAtLeast(segments, 3);
    Builder b;
    b.axis = axis;
    for (int ring = 0; ring < 2; ++ring)  // side: bottom row then top row
        for (int s = 0; s <= segments; ++s) {
            float phi = 2 * kPi * s / segments;
            Vec3 n{std::cos(phi), 0, std::sin(phi)};
            b.vertex(n * radius + Vec3(0, ring ? hh : -hh, 0), n, {float(s) / segments, float(ring)});
        }
    // Starts at index 0, which holds because the side's two rows are the first vertices added.
    b.grid(0, 1, segments);
    // The caps repeat the rim vertices because their normals point along the axis, not outwards.
    for (float sign : {1.0f, -1.0f}) {  // caps
        Vec3 n{0, sign, 0};
        uint32_t centre = b.vertex({0, sign * hh, 0}, n, {0.5f, 0.5f});
        uint32_t first = static_cast<uint32_t>(b.pos.size());
        for (int s = 0; s <= segments; ++s) {
            float phi = 2 * kPi * s / segments;
            float c = std::cos(phi), sn = std::sin(phi);
            b.vertex({c * radius, sign * hh, sn * radius}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * sn});
        }
        // The rim's closing vertex repeats its first one, so s + 1 needs no wrap-around.
        for (int s = 0; s < segments; ++s) b.tri(centre, first + s, first + s + 1);
    }
    return b.finish("Cylinder");
}

MeshPtr MeshFactory::sphere(float radius, int segments, int rings) {
    radius = atLeast(radius, kMinSize, "sphere radius");
    segments = segmentsAtLeast(segments, 3);
    // Two rings at least: with one there would be just the two pole rows and no surface between
    // them.
    rings = segmentsAtLeast(rings, 2);
    std::vector<LatheRow> rows;
    for (int r = 0; r <= rings; ++r) rows.push_back({kPi * r / rings, 0});
    return lathe(radius, segments, rows, Axis::Y, "Sphere");
}

MeshPtr MeshFactory::capsule(float radius, float height, int segments, int rings, Axis axis) {
    radius = atLeast(radius, kMinSize, "capsule radius");
    // Height includes both round ends, so it cannot be below the diameter. At exactly 2 * radius,
    // c is 0 and the shape is a sphere; an invalid height ends there too, without a log line.
    height = std::max(std::isfinite(height) ? height : 0.0f, 2 * radius);
    segments = segmentsAtLeast(segments, 3);
    rings = segmentsAtLeast(rings, 1);
    float c = height * 0.5f - radius;  // centre of each hemisphere
    std::vector<LatheRow> rows;
    for (int r = 0; r <= rings; ++r) rows.push_back({0.5f * kPi * r / rings, c});
    // Repeats the equator angle at -c; the band between the two equator rows forms the straight
    // wall.
    for (int r = 0; r <= rings; ++r) rows.push_back({0.5f * kPi + 0.5f * kPi * r / rings, -c});
    return lathe(radius, segments, rows, axis, "Capsule");
}

MeshPtr MeshFactory::quad(const Vec2& size) {
    float hx = atLeast(size.x, kMinSize, "quad size") * 0.5f, hy = atLeast(size.y, kMinSize, "quad size") * 0.5f;
    Builder b;
    // Faces -z, towards a camera that looks along +z.
    Vec3 n{0, 0, -1};
    uint32_t i0 = b.vertex({-hx, -hy, 0}, n, {0, 0});
    uint32_t i1 = b.vertex({-hx, hy, 0}, n, {0, 1});
    uint32_t i2 = b.vertex({hx, hy, 0}, n, {1, 1});
    uint32_t i3 = b.vertex({hx, -hy, 0}, n, {1, 0});
    b.quad(i0, i1, i2, i3);
    return b.finish("Quad");
}

// Sweeps the xy profile along z, centred on z = 0: a top surface, a front wall down to bottomY
// and, if asked for, a back wall.
MeshPtr MeshFactory::extrudedStrip(std::span<const Vec2> profile, float width, const StripStyle& style) {
    width = atLeast(width, kMinSize, "strip width");
    if (profile.size() < 2) {
        Log::error("extruded strip needs at least two profile points; got " + std::to_string(profile.size()));
        auto empty = std::make_shared<Mesh>("Strip");
        empty->setBounds({});
        return empty;
    }
    const size_t n = profile.size();
    const float zf = -width * 0.5f, zb = width * 0.5f;
    Builder b;
    // Smooth surface normals: the average of the two neighbouring segments'
    // upward perpendiculars.
    auto segNormal = [&](size_t i) {
        Vec2 d = profile[i + 1] - profile[i];
        Vec3 nn = Vec3(-d.y, d.x, 0).normalized();
        // Makes the normal independent of the profile's direction: steps (3, 4) and (-3, -4) both
        // give (-0.8, 0.6).
        if (nn.y < 0) nn = -nn;
        return nn.sqrLength() > 0 ? nn : Vec3::up();
    };
    b.color = Color32::from(style.topColor);
    float along = 0;
    for (size_t i = 0; i < n; ++i) {
        // u follows the distance along the profile, so slopes do not stretch the texture: a step
        // of (3, 4) adds 5.
        if (i > 0) along += std::hypot(profile[i].x - profile[i - 1].x, profile[i].y - profile[i - 1].y);
        Vec3 nrm = i == 0       ? segNormal(0)
                   : i == n - 1 ? segNormal(n - 2)
                                : (segNormal(i - 1) + segNormal(i)).normalized();
        // Neighbouring normals can cancel, as where the profile goes straight up and straight back
        // down.
        if (nrm.sqrLength() == 0) nrm = Vec3::up();
        float u = along * style.uvScale;
        b.vertex({profile[i].x, profile[i].y, zf}, nrm, {u, 0});
        b.vertex({profile[i].x, profile[i].y, zb}, nrm, {u, width * style.uvScale});
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        // Each point added a front and a back vertex, so point i owns 2i and 2i + 1; i = 1 gives
        // the quad 2, 3, 5, 4.
        uint32_t a = static_cast<uint32_t>(2 * i);
        b.quad(a, a + 1, a + 3, a + 2);
    }
    const Color32 sideTop = Color32::from(style.sideTopColor), sideBottom = Color32::from(style.sideBottomColor);
    for (int side = 0; side < (style.backSide ? 2 : 1); ++side) {
        float z = side ? zb : zf;
        Vec3 nrm{0, 0, side ? 1.0f : -1.0f};
        uint32_t first = static_cast<uint32_t>(b.pos.size());
        for (size_t i = 0; i < n; ++i) {
            // Where the profile dips below bottomY the wall shrinks to zero height instead of
            // turning upside down: with bottomY -2 and y -3, bottom is -3.
            float bottom = std::min(style.bottomY, profile[i].y);
            b.color = sideTop;
            b.vertex({profile[i].x, profile[i].y, z}, nrm, Vec2(profile[i].x, profile[i].y) * style.uvScale);
            // Changing the colour between the two vertices makes the wall fade from top to bottom.
            b.color = sideBottom;
            b.vertex({profile[i].x, bottom, z}, nrm, Vec2(profile[i].x, bottom) * style.uvScale);
        }
        for (size_t i = 0; i + 1 < n; ++i) {
            uint32_t a = first + static_cast<uint32_t>(2 * i);
            b.quad(a, a + 2, a + 3, a + 1);
        }
    }
    return b.finish("Strip");
}

}  // namespace eng
