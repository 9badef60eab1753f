// Triangle mesh data handed to the renderer as whole arrays.
//
// Every set* call replaces one array (the storage keeps its capacity, so a
// dynamic mesh refilled each frame does not allocate) and bumps `revision()`;
// the renderer re-uploads all arrays of a mesh whose revision changed since
// its last upload. Bounds are never derived from the vertices behind the
// caller's back: they are whatever setBounds() or recalculateBounds() last
// set, and a mesh without bounds is never culled.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Color32.h"
#include "engine/render/GpuId.h"
#include "engine/render/Vec4.h"

namespace eng {

// Axis-aligned box: centre and half-size per axis.
struct Bounds {
    Vec3 center;
    Vec3 extents;
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    bool contains(const Vec3& p) const;
    static Bounds fromMinMax(const Vec3& mn, const Vec3& mx) { return {(mn + mx) * 0.5f, (mx - mn) * 0.5f}; }
};

class Mesh {
public:
    explicit Mesh(std::string name = {});

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    // A dynamic mesh is refilled often: uploads reuse its GPU buffers with
    // a streaming hint. Static meshes are uploaded once per change.
    void markDynamic(bool dynamic = true) { dynamic_ = dynamic; }
    bool isDynamic() const { return dynamic_; }

    void setVertices(std::span<const Vec3> v);
    void setNormals(std::span<const Vec3> n);
    void setTangents(std::span<const Vec4> t);
    void setColors(std::span<const Color32> c);
    void setColors(std::span<const Color> c);  // converted to bytes
    void setUVs(std::span<const Vec2> uv);
    // Triangle list, three indices per triangle. Negative or out-of-range
    // indices are not checked here; the renderer skips a mesh whose indices
    // point past its vertices (and logs it once).
    void setTriangles(std::span<const uint32_t> idx);
    void setTriangles(std::span<const int> idx);
    // Drops every array (capacity kept) and bumps the revision.
    void clear();

    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<Vec3>& normals() const { return normals_; }
    const std::vector<Vec4>& tangents() const { return tangents_; }
    const std::vector<Color32>& colors() const { return colors_; }
    const std::vector<Vec2>& uvs() const { return uvs_; }
    const std::vector<uint32_t>& triangles() const { return triangles_; }
    size_t vertexCount() const { return vertices_.size(); }
    size_t triangleCount() const { return triangles_.size() / 3; }
    // Largest index + 1 (0 for no triangles); tracked as triangles are set.
    uint32_t indexLimit() const { return indexLimit_; }

    void setBounds(const Bounds& b) { bounds_ = b; hasBounds_ = true; }
    const Bounds& bounds() const { return bounds_; }
    bool hasBounds() const { return hasBounds_; }
    // Fits the bounds to the current vertices (once, by the mesh's author).
    void recalculateBounds();
    // Smooth normals from the triangles (area weighted); replaces normals.
    void recalculateNormals();

    uint64_t revision() const { return revision_; }
    void markModified() { ++revision_; }
    uint64_t gpuId() const { return gpuId_.value(); }

private:
    std::string name_;
    bool dynamic_ = false;
    std::vector<Vec3> vertices_;
    std::vector<Vec3> normals_;
    std::vector<Vec4> tangents_;
    std::vector<Color32> colors_;
    std::vector<Vec2> uvs_;
    std::vector<uint32_t> triangles_;
    uint32_t indexLimit_ = 0;
    Bounds bounds_;
    bool hasBounds_ = false;
    uint64_t revision_ = 1;
    GpuId gpuId_;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace eng
