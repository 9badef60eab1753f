/*
 * Fills a mesh's arrays and computes what is derived from them. The index limit is kept up to date
 * with the triangles, while bounds and normals are worked out on request from the data held at
 * that moment, so vertices, and for normals triangles too, must be set first. Array lengths are
 * not compared with each other here.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

namespace eng {

// Points exactly on a face count as inside.
bool Bounds::contains(const Vec3& p) const {
    Vec3 d = p - center;
    return std::abs(d.x) <= extents.x && std::abs(d.y) <= extents.y && std::abs(d.z) <= extents.z;
}

Mesh::Mesh(std::string name) : name_(std::move(name)) {}

namespace {
template <class T>
void assignInto(std::vector<T>& dst, std::span<const T> src) {
    // src must not view dst itself: vector::assign does not allow a range into its own elements.
    dst.assign(src.begin(), src.end());  // keeps capacity when it fits
}
}  // namespace

void Mesh::setVertices(std::span<const Vec3> v) { assignInto(vertices_, v); ++revision_; }
void Mesh::setNormals(std::span<const Vec3> n) { assignInto(normals_, n); ++revision_; }
void Mesh::setTangents(std::span<const Vec4> t) { assignInto(tangents_, t); ++revision_; }
void Mesh::setColors(std::span<const Color32> c) { assignInto(colors_, c); ++revision_; }
void Mesh::setUVs(std::span<const Vec2> uv) { assignInto(uvs_, uv); ++revision_; }

void Mesh::setColors(std::span<const Color> c) {
    colors_.resize(c.size());
    for (size_t i = 0; i < c.size(); ++i) colors_[i] = Color32::from(c[i]);
    ++revision_;
}

void Mesh::setTriangles(std::span<const uint32_t> idx) {
    assignInto(triangles_, idx);
    uint32_t limit = 0;
    for (uint32_t i : triangles_) limit = std::max(limit, i + 1);
    indexLimit_ = limit;
    ++revision_;
}

void Mesh::setTriangles(std::span<const int> idx) {
    triangles_.resize(idx.size());
    uint32_t limit = 0;
    for (size_t i = 0; i < idx.size(); ++i) {
        // A negative index can never be valid: map it past every vertex so the
        // renderer's range check rejects the mesh instead of drawing garbage.
        uint32_t v = idx[i] < 0 ? UINT32_MAX - 1 : static_cast<uint32_t>(idx[i]);
        triangles_[i] = v;
        // The substitute index is one below UINT32_MAX so that this + 1 cannot wrap to 0.
        limit = std::max(limit, v + 1);
    }
    indexLimit_ = limit;
    ++revision_;
}

// Bounds are left as they were, so they still describe the old vertices until set again.
void Mesh::clear() {
    vertices_.clear();
    normals_.clear();
    tangents_.clear();
    colors_.clear();
    uvs_.clear();
    triangles_.clear();
    indexLimit_ = 0;
    ++revision_;
}

void Mesh::recalculateBounds() {
    if (vertices_.empty()) {
        // A mesh with no vertices still counts as having bounds afterwards.
        setBounds({});
        return;
    }
    // Starting from a real vertex keeps the origin out of the box: x values 5 and 7 give centre 6
    // and extent 1.
    Vec3 mn = vertices_[0], mx = vertices_[0];
    for (const Vec3& v : vertices_) {
        mn = {std::min(mn.x, v.x), std::min(mn.y, v.y), std::min(mn.z, v.z)};
        mx = {std::max(mx.x, v.x), std::max(mx.y, v.y), std::max(mx.z, v.z)};
    }
    setBounds(Bounds::fromMinMax(mn, mx));
}

void Mesh::recalculateNormals() {
    normals_.assign(vertices_.size(), Vec3{});
    const size_t n = vertices_.size();
    // t + 2 keeps one or two leftover indices from being read as a triangle.
    for (size_t t = 0; t + 2 < triangles_.size(); t += 3) {
        uint32_t a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
        if (a >= n || b >= n || c >= n) continue;
        // Left unnormalized on purpose: its length is twice the triangle's area, which provides
        // the weighting.
        Vec3 fn = cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        normals_[a] += fn;
        normals_[b] += fn;
        normals_[c] += fn;
    }
    for (Vec3& v : normals_) {
        Vec3 u = v.normalized();
        // Covers vertices that no triangle uses and those whose faces cancel out.
        v = u.sqrLength() > 0 ? u : Vec3::up();
    }
    ++revision_;
}

}  // namespace eng
