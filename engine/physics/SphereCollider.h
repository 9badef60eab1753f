// A sphere, centred at `center` in the object's local space.
#pragma once

#include "engine/physics/Collider.h"

namespace eng {

class SphereCollider : public ComponentT<SphereCollider, Collider> {
public:
    const Vec3& center() const { return center_; }
    void setCenter(const Vec3& c);
    float radius() const { return radius_; }
    void setRadius(float r);

    btCollisionShape* createShape(const Vec3& scale) override;
    Vec3 shapeCenter() const override { return center_; }
    float volume(const Vec3& scale) const override;

private:
    Vec3 center_{};       // m, local, default (0,0,0)
    float radius_ = 0.5f; // m, > 0, default 0.5
};

}  // namespace eng
