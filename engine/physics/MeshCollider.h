// A static triangle mesh (the tracks). It collides with moving bodies but
// cannot move itself: on a non-kinematic body it is left out (logged).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/Collider.h"

class btTriangleIndexVertexArray;

namespace eng {

class MeshCollider : public ComponentT<MeshCollider, Collider> {
public:
    MeshCollider() = default;
    MeshCollider(const MeshCollider& o);
    ~MeshCollider() override;

    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    // Local vertices (m) and a triangle list (3 indices per triangle). Indices
    // out of range drop their triangle (logged).
    void setMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
    int triangleCount() const { return static_cast<int>(indices_.size() / 3); }

    btCollisionShape* createShape(const Vec3& scale) override;
    float volume(const Vec3& scale) const override;
    bool movable() const override { return false; }
    void releaseShapeData() override;

private:
    std::vector<Vec3> vertices_;    // local m, default empty
    std::vector<uint32_t> indices_; // triangle list, default empty
    // Runtime: the scaled copy the shape points into (owned, never copied).
    std::vector<float> bakedVertices_;
    std::vector<int> bakedIndices_;
    btTriangleIndexVertexArray* meshData_ = nullptr;
};

}  // namespace eng
