// The convex hull of a set of local points.
#pragma once

#include <vector>

#include "engine/physics/Collider.h"

namespace eng {

class ConvexHullCollider : public ComponentT<ConvexHullCollider, Collider> {
public:
    const std::vector<Vec3>& points() const { return points_; }
    void setPoints(std::vector<Vec3> pts);  // local m; fewer than 4 points leave no shape (logged)

    btCollisionShape* createShape(const Vec3& scale) override;
    float volume(const Vec3& scale) const override;

private:
    std::vector<Vec3> points_;  // local m, default empty
};

}  // namespace eng
