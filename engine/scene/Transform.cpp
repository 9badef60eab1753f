/*
 * Stores only local position, rotation and scale, and works out world values on demand by walking
 * up the parents, so there is no cached pose to go stale. World setters convert into the parent's
 * space and store a local value; translate, rotate and lookAt end in one of the setters. Changes
 * of pose or parent bump version_ through touch(), and hierarchyVersion() sums these counts up the
 * chain, so a reader can notice a moved ancestor.
 */
#include "engine/scene/Transform.h"

#include <algorithm>
#include <string_view>

#include "engine/scene/GameObject.h"

namespace eng {

void Transform::setLocalPosition(const Vec3& p) { localPos_ = p; touch(); }
void Transform::setLocalRotation(const Quat& q) { localRot_ = q.normalized(); touch(); }
void Transform::setLocalScale(const Vec3& s) { localScale_ = s; touch(); }

Vec3 Transform::position() const {
    if (!parent_) return localPos_;
    return parent_->transformPoint(localPos_);
}

Quat Transform::rotation() const {
    if (!parent_) return localRot_;
    return parent_->rotation() * localRot_;
}

Vec3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    return scale(parent_->lossyScale(), localScale_);
}

void Transform::setPosition(const Vec3& p) {
    localPos_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    touch();
}

void Transform::setRotation(const Quat& q) {
    // Normalizing keeps rounding errors from building up over repeated rotations.
    localRot_ = (parent_ ? parent_->rotation().inverse() * q : q).normalized();
    touch();
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    setPosition(p);
    setRotation(q);
}

void Transform::translate(const Vec3& d, Space space) {
    setPosition(position() + (space == Space::Self ? rotation() * d : d));
}

void Transform::rotate(const Vec3& eulerDeg, Space space) {
    Quat r = Quat::euler(eulerDeg);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        setLocalRotation(localRot_ * r);
    else
        setRotation(r * rotation());
}

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
    Quat r = Quat::axisAngle(axis, degrees);
    if (space == Space::Self)
        setLocalRotation(localRot_ * r);
    else
        setRotation(r * rotation());
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 d = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (d.sqrLength() < 1e-12f) return;
    setRotation(Quat::lookRotation(d, worldUp));
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    // Scale, then rotation, then translation: with scale 2, no rotation and position (5,0,0),
    // local (1,0,0) becomes (7,0,0) in the parent's space.
    Vec3 p = localPos_ + localRot_ * scale(localScale_, local);
    return parent_ ? parent_->transformPoint(p) : p;
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    Vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
    Vec3 l = localRot_.inverse() * (p - localPos_);
    // A zero scale cannot be undone; that axis yields 0 instead of infinity.
    auto safe = [](float v) { return std::fabs(v) < 1e-12f ? 0.0f : 1.0f / v; };
    return {l.x * safe(localScale_.x), l.y * safe(localScale_.y), l.z * safe(localScale_.z)};
}

void Transform::setParent(Transform* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    // Read before the links change, as both depend on the old parent.
    Vec3 wp = position();
    Quat wr = rotation();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
    }
    touch();
    owner_->hierarchyChanged();
}

Transform* Transform::find(const std::string_view& childName) const {
    for (Transform* c : children_)
        if (c->gameObject().name() == childName) return c;
    return nullptr;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

uint64_t Transform::hierarchyVersion() const {
    uint64_t v = version_;
    for (Transform* p = parent_; p; p = p->parent_) v += p->version_;
    return v;
}

}  // namespace eng
