/*
 * Builds a Bullet triangle-mesh shape from a vertex list and an index list. The source lists stay
 * unscaled; createShape bakes a scaled copy, leaves out bad triangles and hands Bullet pointers
 * into that copy. The baked vectors and meshData_ must therefore outlive the shape and stay
 * unchanged while it exists.
 */
#include "engine/physics/MeshCollider.h"

#include <btBulletCollisionCommon.h>

#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/scene/GameObject.h"

namespace eng {

// Copies only the source mesh; meshData_ starts null, so two colliders never delete the same
// Bullet array.
MeshCollider::MeshCollider(const MeshCollider& o)
    : ComponentT<MeshCollider, Collider>(o), vertices_(o.vertices_), indices_(o.indices_) {}

MeshCollider::~MeshCollider() {
    // The base destructor removes the shape first; the data it pointed into goes after.
    if (inWorld()) onDisable();
    releaseShapeData();
}

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    if (indices_.size() % 3 != 0) {
        Log::error("physics: mesh index count " + std::to_string(indices_.size()) + " is not a multiple of 3");
        // Cuts the incomplete last triangle: 8 indices become 6, leaving two triangles.
        indices_.resize(indices_.size() - indices_.size() % 3);
    }
    shapeChanged();
}

btCollisionShape* MeshCollider::createShape(const Vec3& sc) {
    // Any earlier shape must be gone by now, because it reads the array and buffers replaced here.
    releaseShapeData();
    bakedVertices_.clear();
    bakedVertices_.reserve(vertices_.size() * 3);
    for (const Vec3& v : vertices_) {
        Vec3 p = scale(v, sc);
        bakedVertices_.push_back(p.x);
        bakedVertices_.push_back(p.y);
        bakedVertices_.push_back(p.z);
    }
    bakedIndices_.clear();
    bakedIndices_.reserve(indices_.size());
    int dropped = 0;
    const uint32_t n = static_cast<uint32_t>(vertices_.size());
    for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
        uint32_t a = indices_[t], b = indices_[t + 1], c = indices_[t + 2];
        // One bad corner drops the whole triangle: with 4 vertices, (1, 2, 4) goes, since the
        // highest valid index is 3.
        if (a >= n || b >= n || c >= n) {
            ++dropped;
            continue;
        }
        bakedIndices_.push_back(static_cast<int>(a));
        bakedIndices_.push_back(static_cast<int>(b));
        bakedIndices_.push_back(static_cast<int>(c));
    }
    if (dropped) Log::error("physics: mesh on '" + gameObject().name() + "' dropped " + std::to_string(dropped) +
                            " triangles with indices out of range");
    if (bakedIndices_.empty()) {
        Log::error("physics: mesh collider on '" + gameObject().name() + "' has no triangles");
        return nullptr;
    }
    // Bullet keeps these raw pointers and does not copy the data. Strides are in bytes, 12 for
    // three floats.
    btIndexedMesh mesh;
    mesh.m_numTriangles = static_cast<int>(bakedIndices_.size() / 3);
    mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(bakedIndices_.data());
    mesh.m_triangleIndexStride = 3 * sizeof(int);
    mesh.m_numVertices = static_cast<int>(vertices_.size());
    mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(bakedVertices_.data());
    mesh.m_vertexStride = 3 * sizeof(float);
    mesh.m_indexType = PHY_INTEGER;
    mesh.m_vertexType = PHY_FLOAT;
    meshData_ = new btTriangleIndexVertexArray();
    meshData_->addIndexedMesh(mesh, PHY_INTEGER);
    return new btBvhTriangleMeshShape(meshData_, true, true);
}

void MeshCollider::releaseShapeData() {
    delete meshData_;
    meshData_ = nullptr;
}

float MeshCollider::volume(const Vec3&) const { return 0; }

}  // namespace eng
