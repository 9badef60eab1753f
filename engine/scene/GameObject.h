// Scene objects: a name, a tag, a layer, an active flag, a transform and the
// components attached to it. Objects are created and owned by the World.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace eng {

class World;

class GameObject {
public:
    GameObject(World& world, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    World& world() const { return *world_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int layer);  // 0..31, clamped
    uint32_t layerBit() const { return 1u << layer_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // Survives scene loads (marks the root of its hierarchy).
    void dontDestroyOnLoad();
    bool survivesSceneLoad() const;
    bool isTemplate() const { return isTemplate_; }
    bool isDestroyed() const { return destroyPending_; }

    // Components. A component wakes (awake, onEnable) at the World's next
    // flush point, after whoever added it has set its fields.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* p = componentAs<T>(c.get()); p && !c->destroyed_) return p;
        return nullptr;
    }
    template <class T>
    void getComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* p = componentAs<T>(c.get()); p && !c->destroyed_) out.push_back(p);
    }
    // Searches this object and its descendants (depth first).
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
        if (auto* p = getComponent<T>()) return p;
        for (Transform* c : transform_.children())
            if (auto* p = c->gameObject().getComponentInChildren<T>(includeInactive)) return p;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return;
        getComponents(out);
        for (Transform* c : transform_.children()) c->gameObject().getComponentsInChildren(out, includeInactive);
    }
    // Searches this object and its ancestors.
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parentObject())
            if (auto* p = o->getComponent<T>()) return p;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    GameObject* parentObject() const;
    // Convenience: a new child object at a local position.
    GameObject& createChild(std::string name, const Vec3& localPos = {});

    // Contact hooks, delivered by the physics system to every live component.
    void sendTriggerEnter(Collider& other);
    void sendTriggerStay(Collider& other);
    void sendTriggerExit(Collider& other);
    void sendCollisionEnter(const Collision& c);
    void sendCollisionStay(const Collision& c);
    void sendCollisionExit(const Collision& c);

private:
    friend class World;
    friend class Transform;
    void attach(std::unique_ptr<Component> c);
    void hierarchyChanged();  // parent changed: recompute activeInHierarchy
    void refreshActive(bool parentActive);

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool dontDestroy_ = false;
    bool isTemplate_ = false;
    bool destroyPending_ = false;
    bool freed_ = false;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace eng
