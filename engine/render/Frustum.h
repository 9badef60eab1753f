// The six planes of a view-projection matrix, for culling mesh bounds.
#pragma once

#include "engine/render/Mat4.h"
#include "engine/render/Mesh.h"

namespace eng {

class Frustum {
public:
    Frustum() = default;
    explicit Frustum(const Mat4& viewProjection);
    // True when the box `local` placed by `model` may be visible.
    bool intersects(const Bounds& local, const Mat4& model) const;
    bool intersectsWorld(const Vec3& center, const Vec3& extents) const;
    // World-space box around `local` placed by `model`.
    static void worldBox(const Bounds& local, const Mat4& model, Vec3& center, Vec3& extents);

private:
    Vec4 planes_[6];  // (normal, d): inside when dot(n, p) + d >= 0
};

}  // namespace eng
