/*
 * Turns a capsule's settings into a Bullet shape and a volume for a given world scale. Both
 * results go through measure, so the volume matches the collision shape. The setters end in
 * shapeChanged, which rebuilds a collider already in the world.
 */
#include "engine/physics/CapsuleCollider.h"

#include <btBulletCollisionCommon.h>

#include "engine/physics/ShapeChecks.h"

namespace eng {

void CapsuleCollider::setCenter(const Vec3& c) {
    center_ = c;
    shapeChanged();
}

void CapsuleCollider::setRadius(float r) {
    radius_ = positiveSize(r, "capsule radius");
    shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
    height_ = positiveSize(h, "capsule height");
    shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
    direction_ = axisIndex(axis);
    shapeChanged();
}

namespace {
// The larger cross-axis scale sets the radius, since a capsule stays round. Radius 0.5, height 2,
// y axis, scale (2, 1, 1): r is 1 and cyl is 2 - 2 = 0, a sphere.
void measure(int dir, float radius, float height, const Vec3& sc, float& r, float& cyl) {
    float along = component(sc, dir);
    float across = dir == 0 ? std::max(std::fabs(sc.y), std::fabs(sc.z))
                 : dir == 1 ? std::max(std::fabs(sc.x), std::fabs(sc.z))
                            : std::max(std::fabs(sc.x), std::fabs(sc.y));
    r = radius * across;
    cyl = std::max(height * along - 2 * r, 0.0f);  // straight part between the caps
}
}  // namespace

btCollisionShape* CapsuleCollider::createShape(const Vec3& sc) {
    float r, cyl;
    measure(direction_, radius_, height_, sc, r, cyl);
    if (direction_ == 0) return new btCapsuleShapeX(r, cyl);
    if (direction_ == 2) return new btCapsuleShapeZ(r, cyl);
    return new btCapsuleShape(r, cyl);
}

float CapsuleCollider::volume(const Vec3& sc) const {
    float r, cyl;
    measure(direction_, radius_, height_, sc, r, cyl);
    return kPi * r * r * (cyl + 4.0f / 3.0f * r);
}

}  // namespace eng
