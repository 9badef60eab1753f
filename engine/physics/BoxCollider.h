// A box, centred at `center` in the object's local space.
#pragma once

#include "engine/physics/Collider.h"

namespace eng {

class BoxCollider : public ComponentT<BoxCollider, Collider> {
public:
    const Vec3& center() const { return center_; }
    void setCenter(const Vec3& c);
    const Vec3& size() const { return size_; }
    void setSize(const Vec3& s);  // m, each edge > 0 (smaller values are raised to 1 mm, logged)

    btCollisionShape* createShape(const Vec3& scale) override;
    Vec3 shapeCenter() const override { return center_; }
    float volume(const Vec3& scale) const override;

private:
    Vec3 center_{};        // m, local, default (0,0,0)
    Vec3 size_{1, 1, 1};   // m, full edge lengths, default (1,1,1)
};

}  // namespace eng
