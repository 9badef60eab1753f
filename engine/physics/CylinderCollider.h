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
    // Wheels of bodies held in the side-view plane on ground that is the same
    // across its width: contacts and ray hits come from a ball of the
    // cylinder's radius (one exact contact point, cheap, and at rest it stays
    // at rest), while mass and inertia stay the cylinder's.
    bool roundContact() const { return roundContact_; }
    void setRoundContact(bool round);

    btCollisionShape* createShape(const Vec3& scale) override;
    Vec3 shapeCenter() const override { return center_; }
    float volume(const Vec3& scale) const override;
    Vec3 unitInertia(const Vec3& scale) const override;

private:
    Vec3 center_{};        // m, local, default (0,0,0)
    float radius_ = 0.5f;  // m, > 0, default 0.5
    float height_ = 1.0f;  // m, length along the axis, default 1
    int direction_ = 1;    // local axis 0 = x, 1 = y, 2 = z, default 1
    bool roundContact_ = false;  // contacts as a ball of the radius, default false (a 48-facet prism)
};

}  // namespace eng
