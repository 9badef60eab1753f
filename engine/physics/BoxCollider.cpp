/*
 * Turns the box's size and the object's scale into a Bullet box shape and a volume; both setters
 * report the change through shapeChanged().
 */
#include "engine/physics/BoxCollider.h"

#include <btBulletCollisionCommon.h>

#include "engine/physics/BulletMath.h"
#include "engine/physics/ShapeChecks.h"

namespace eng {

void BoxCollider::setCenter(const Vec3& c) {
    center_ = c;
    shapeChanged();
}

void BoxCollider::setSize(const Vec3& s) {
    size_ = {positiveSize(s.x, "box size"), positiveSize(s.y, "box size"), positiveSize(s.z, "box size")};
    shapeChanged();
}

btCollisionShape* BoxCollider::createShape(const Vec3& sc) {
    // Bullet wants half edges, and they must be positive even under a mirrored scale: size 2 with
    // scale -3 gives 3.
    Vec3 half = scale(size_, Vec3(std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z))) * 0.5f;
    auto* shape = new btBoxShape(toBt(half));
    // Keep the margin inside small boxes so they are not rounded away.
    float m = std::min(0.04f, 0.2f * std::min(half.x, std::min(half.y, half.z)));
    // A smallest half edge of 0.5 m gets the full 0.04 m, one of 0.05 m gets 0.01 m.
    shape->setMargin(m);
    return shape;
}

float BoxCollider::volume(const Vec3& sc) const {
    Vec3 s = scale(size_, sc);
    return std::fabs(s.x * s.y * s.z);
}

}  // namespace eng
