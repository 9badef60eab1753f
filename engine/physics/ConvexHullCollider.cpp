/*
 * Builds a Bullet hull from local points with the scale baked into each point, and estimates its
 * volume from the scaled bounds.
 */
#include "engine/physics/ConvexHullCollider.h"

#include <btBulletCollisionCommon.h>

#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/scene/GameObject.h"

namespace eng {

void ConvexHullCollider::setPoints(std::vector<Vec3> pts) {
    points_ = std::move(pts);
    shapeChanged();
}

btCollisionShape* ConvexHullCollider::createShape(const Vec3& sc) {
    if (points_.size() < 4) {
        Log::error("physics: convex hull on '" + gameObject().name() + "' needs at least 4 points, it has " +
                   std::to_string(points_.size()));
        return nullptr;
    }
    auto* hull = new btConvexHullShape();
    // Passing false skips the bounds update per point; recalcLocalAabb() does it once after the
    // loop.
    for (const Vec3& p : points_) hull->addPoint(toBt(scale(p, sc)), false);
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    return hull;
}

float ConvexHullCollider::volume(const Vec3& sc) const {
    if (points_.empty()) return 0;
    Vec3 lo = scale(points_[0], sc), hi = lo;
    for (const Vec3& p0 : points_) {
        Vec3 p = scale(p0, sc);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    Vec3 d = hi - lo;
    // Points spanning 2 x 1 x 1 m give 1 cubic metre, whatever the hull's real form. Flat point
    // sets give 0.
    return 0.5f * d.x * d.y * d.z;  // about half its bounding box
}

}  // namespace eng
