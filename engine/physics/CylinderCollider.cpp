#include "engine/physics/CylinderCollider.h"

#include <btBulletCollisionCommon.h>

#include "engine/physics/ShapeChecks.h"

namespace eng {

void CylinderCollider::setCenter(const Vec3& c) {
    center_ = c;
    shapeChanged();
}

void CylinderCollider::setRadius(float r) {
    radius_ = positiveSize(r, "cylinder radius");
    shapeChanged();
}

void CylinderCollider::setHeight(float h) {
    height_ = positiveSize(h, "cylinder height");
    shapeChanged();
}

void CylinderCollider::setDirection(int axis) {
    direction_ = axisIndex(axis);
    shapeChanged();
}

void CylinderCollider::setRoundContact(bool round) {
    roundContact_ = round;
    shapeChanged();
}

namespace {
void measure(int dir, float radius, float height, const Vec3& sc, float& r, float& half) {
    float across = dir == 0 ? std::max(std::fabs(sc.y), std::fabs(sc.z))
                 : dir == 1 ? std::max(std::fabs(sc.x), std::fabs(sc.z))
                            : std::max(std::fabs(sc.x), std::fabs(sc.y));
    r = radius * across;
    half = 0.5f * height * component(sc, dir);
}
}  // namespace

// The wheel is a prism of kSides facets rather than Bullet's round cylinder:
// a round cylinder lying on its side picks up a slow roll by itself on flat
// ground, a prism rests on a facet. Facets are 1.3 mm deep at 0.6 m radius.
// With round contact it is a ball instead: one contact point straight under
// the axle, found in closed form, and no roll at rest either.
btCollisionShape* CylinderCollider::createShape(const Vec3& sc) {
    constexpr int kSides = 48;
    float r, half;
    measure(direction_, radius_, height_, sc, r, half);
    if (roundContact_) return new btSphereShape(r);
    // Bullet grows a hull by its margin: the points sit that far inside, and
    // the facets' mean radius matches the cylinder's.
    const float margin = std::min(0.02f, 0.1f * std::min(r, half));
    const float ring = (r - margin) * 2.0f / (1.0f + std::cos(kPi / kSides));
    const float h = half - margin;
    auto* hull = new btConvexHullShape();
    for (int i = 0; i < kSides; ++i) {
        float a = 2 * kPi * (static_cast<float>(i) + 0.5f) / kSides;  // a facet, not an edge, straight down
        float c = ring * std::cos(a), s = ring * std::sin(a);
        for (float e : {-h, h}) {
            btVector3 p = direction_ == 0 ? btVector3(e, c, s) : direction_ == 1 ? btVector3(c, e, s) : btVector3(c, s, e);
            hull->addPoint(p, false);
        }
    }
    hull->recalcLocalAabb();
    hull->setMargin(margin);
    return hull;
}

Vec3 CylinderCollider::unitInertia(const Vec3& sc) const {
    float r, half;
    measure(direction_, radius_, height_, sc, r, half);
    float axial = 0.5f * r * r;
    float across = (3 * r * r + 4 * half * half) / 12.0f;
    if (direction_ == 0) return {axial, across, across};
    if (direction_ == 2) return {across, across, axial};
    return {across, axial, across};
}

float CylinderCollider::volume(const Vec3& sc) const {
    float r, half;
    measure(direction_, radius_, height_, sc, r, half);
    return kPi * r * r * 2 * half;
}

}  // namespace eng
