// Position, rotation and scale of a scene object relative to its parent.
// Euler angles follow the convention in engine/core/Math.h.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class GameObject;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    // Local values (relative to the parent).
    const Vec3& localPosition() const { return localPos_; }
    const Quat& localRotation() const { return localRot_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return localRot_.eulerAngles(); }
    void setLocalEulerAngles(const Vec3& deg) { setLocalRotation(Quat::euler(deg)); }

    // World values.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(const Vec3& deg) { setRotation(Quat::euler(deg)); }

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 right() const { return rotation() * Vec3::right(); }

    void translate(const Vec3& d, Space space = Space::Self);
    // Rotates by Euler angles (degrees) about the object's own or the world axes.
    void rotate(const Vec3& eulerDeg, Space space = Space::Self);
    void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    void lookAt(const Vec3& target, const Vec3& worldUp = Vec3::up());

    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(const Vec3& world) const { return rotation().inverse() * world; }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // Re-parents; keepWorld keeps the world pose (else the local values stay).
    void setParent(Transform* parent, bool keepWorld = true);
    const std::vector<Transform*>& children() const { return children_; }
    Transform* find(const std::string_view& childName) const;  // direct child by name
    Transform* root();

    // Grows whenever this transform or any ancestor changes; lets systems
    // (physics) notice poses set by game code.
    uint64_t hierarchyVersion() const;
    uint64_t version() const { return version_; }

private:
    friend class GameObject;
    friend class World;
    void touch() { ++version_; }

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPos_{};
    Quat localRot_{};
    Vec3 localScale_{1, 1, 1};
    uint64_t version_ = 1;
};

}  // namespace eng
