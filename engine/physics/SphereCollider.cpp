/*
 * Turns a local radius and a scale into a Bullet sphere and its volume.
 */
#include "engine/physics/SphereCollider.h"

#include <btBulletCollisionCommon.h>

#include "engine/physics/ShapeChecks.h"

namespace eng {

void SphereCollider::setCenter(const Vec3& c) {
    center_ = c;
    shapeChanged();
}

void SphereCollider::setRadius(float r) {
    radius_ = positiveSize(r, "sphere radius");
    shapeChanged();
}

// The largest absolute scale axis wins: radius 0.5 at scale (1, -3, 2) gives 1.5.
btCollisionShape* SphereCollider::createShape(const Vec3& sc) { return new btSphereShape(radius_ * maxComponent(sc)); }

float SphereCollider::volume(const Vec3& sc) const {
    // Same radius as createShape, so volume and shape agree.
    float r = radius_ * maxComponent(sc);
    return 4.0f / 3.0f * kPi * r * r * r;
}

}  // namespace eng
