// A cylinder along a local axis (wheels: direction 0, the axle along x).
#pragma once

#include "engine/physics/Collider.h"

namespace eng {

class CylinderCollider : public ComponentT<CylinderCollider, Collider> {
public:
    const Vec3& center() const { return center_; }
    void setCenter(const Vec3& c);
    float radius() const { return radius_; }
    void setRadius(float r);
    float height() const { return height_; }
    void setHeight(float h);
    int direction() const { return direction_; }
    void setDirection(int axis);  // 0 = x, 1 = y, 2 = z

    btCollisionShape* createShape(const Vec3& scale) override;
    Vec3 shapeCenter() const override { return center_; }
    float volume(const Vec3& scale) const override;
    Vec3 unitInertia(const Vec3& scale) const override;

private:
    Vec3 center_{};        // m, local, default (0,0,0)
    float radius_ = 0.5f;  // m, > 0, default 0.5
    float height_ = 1.0f;  // m, length along the axis, default 1
    int direction_ = 1;    // local axis 0 = x, 1 = y, 2 = z, default 1
};

}  // namespace eng
