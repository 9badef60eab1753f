/*
 * Extracts the six clip planes from a view-projection matrix and tests boxes against them. A local
 * box becomes an axis-aligned world box, which is rejected if it lies wholly outside one plane. A
 * box near a corner of the view may therefore pass without being visible.
 */
#include "engine/render/Frustum.h"

#include <cmath>

namespace eng {

Frustum::Frustum(const Mat4& vp) {
    auto row = [&](int r) { return Vec4(vp.at(r, 0), vp.at(r, 1), vp.at(r, 2), vp.at(r, 3)); };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto add = [](Vec4 a, Vec4 b, float s) { return Vec4(a.x + b.x * s, a.y + b.y * s, a.z + b.z * s, a.w + b.w * s); };
    // A point is inside when -w <= x <= w, so w + x >= 0 and w - x >= 0 give two planes; y and z
    // work likewise.
    planes_[0] = add(r3, r0, 1);
    planes_[1] = add(r3, r0, -1);
    planes_[2] = add(r3, r1, 1);
    planes_[3] = add(r3, r1, -1);
    planes_[4] = add(r3, r2, 1);
    planes_[5] = add(r3, r2, -1);
    for (Vec4& p : planes_) {
        float l = p.xyz().length();
        if (l > 1e-12f) p = Vec4(p.x / l, p.y / l, p.z / l, p.w / l);
    }
}

void Frustum::worldBox(const Bounds& local, const Mat4& model, Vec3& center, Vec3& extents) {
    center = model.transformPoint(local.center);
    const Vec3& e = local.extents;
    // Absolute values make the box cover the rotated corners: extents (1, 1, 1) turned 45 degrees
    // about z become about (1.41, 1.41, 1).
    extents = {std::abs(model.at(0, 0)) * e.x + std::abs(model.at(0, 1)) * e.y + std::abs(model.at(0, 2)) * e.z,
               std::abs(model.at(1, 0)) * e.x + std::abs(model.at(1, 1)) * e.y + std::abs(model.at(1, 2)) * e.z,
               std::abs(model.at(2, 0)) * e.x + std::abs(model.at(2, 1)) * e.y + std::abs(model.at(2, 2)) * e.z};
}

bool Frustum::intersectsWorld(const Vec3& c, const Vec3& e) const {
    for (const Vec4& p : planes_) {
        float r = std::abs(p.x) * e.x + std::abs(p.y) * e.y + std::abs(p.z) * e.z;
        // r is the box's reach along the normal: with r = 1, a centre at distance -2 is out, one
        // at -0.5 is kept.
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
    }
    return true;
}

bool Frustum::intersects(const Bounds& local, const Mat4& model) const {
    Vec3 c, e;
    worldBox(local, model, c, e);
    return intersectsWorld(c, e);
}

}  // namespace eng
