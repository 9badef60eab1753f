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

namespace {
void measure(int dir, float radius, float height, const Vec3& sc, float& r, float& half) {
    float across = dir == 0 ? std::max(std::fabs(sc.y), std::fabs(sc.z))
                 : dir == 1 ? std::max(std::fabs(sc.x), std::fabs(sc.z))
                            : std::max(std::fabs(sc.x), std::fabs(sc.y));
    r = radius * across;
    half = 0.5f * height * component(sc, dir);
}
}  // namespace

btCollisionShape* CylinderCollider::createShape(const Vec3& sc) {
    float r, half;
    measure(direction_, radius_, height_, sc, r, half);
    btCollisionShape* s;
    if (direction_ == 0)
        s = new btCylinderShapeX(btVector3(half, r, r));
    else if (direction_ == 2)
        s = new btCylinderShapeZ(btVector3(r, r, half));
    else
        s = new btCylinderShape(btVector3(r, half, r));
    s->setMargin(std::min(0.04f, 0.2f * std::min(r, half)));
    return s;
}

float CylinderCollider::volume(const Vec3& sc) const {
    float r, half;
    measure(direction_, radius_, height_, sc, r, half);
    return kPi * r * r * 2 * half;
}

}  // namespace eng
