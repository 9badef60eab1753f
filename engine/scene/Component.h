// Components: the behaviour attached to scene objects, driven by the World
// through lifecycle hooks.
//
// Hook order within one frame (World::step):
//   wake pending components (awake, onEnable) -> start() for new components
//   -> fixed steps, each: fixedUpdate() of all, physics, contact hooks
//   -> update() -> timed sequences resumed -> delayed calls -> lateUpdate()
//   -> rendering -> destruction and scene loads take effect.
// Disabled components and components of inactive objects get no frame,
// step or contact hooks. Deactivating an object ends its sequences.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/scene/Sequence.h"

namespace eng {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;

// Maps pointers inside a copied object tree to their copies; used by
// components to re-point their references after instantiation.
class RefMap {
public:
    void add(const void* from, void* to) { map_[from] = to; }
    // Re-points p when it refers into the copied tree; leaves it otherwise.
    template <class T>
    void remap(T*& p) const {
        if (!p) return;
        auto it = map_.find(static_cast<const void*>(p));
        if (it != map_.end()) p = static_cast<T*>(it->second);
    }
    template <class T>
    void remap(std::vector<T*>& v) const {
        for (auto*& p : v) remap(p);
    }

private:
    std::unordered_map<const void*, void*> map_;
};

class Component {
public:
    Component() = default;
    // Copies carry field values only; runtime state starts fresh.
    Component(const Component& o) : enabled_(o.enabled_), kindBits_(o.kindBits_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool isActiveAndEnabled() const;

    // The kinds this component is, as bits, so that per-frame loops and
    // getComponent tell components apart without a cast. A class that owns
    // a bit declares `static constexpr uint32_t kKindBit` and `using
    // KindOwner = itself`, and sets the bit in its constructor; subclasses
    // inherit it. Each domain gives out its own bits (engine/ui/UiKinds.h:
    // bits 0..15); 0 for components that have none.
    uint32_t kindBits() const { return kindBits_; }

    // Timed sequences owned by this component. The sequence runs at once up
    // to its first wait; it ends when the object is deactivated or destroyed.
    SequenceHandle startSequence(Sequence seq);
    void stopSequence(SequenceHandle h);
    void stopAllSequences();
    // Calls fn after `delay` seconds of game time (time scale applies).
    void invoke(std::function<void()> fn, float delay);
    void cancelInvokes();

    // Copying for object templates.
    virtual std::unique_ptr<Component> clone() const = 0;
    virtual void remapReferences(const RefMap&) {}

    // Lifecycle hooks.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void fixedUpdate() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}

protected:
    void addKindBits(uint32_t bits) { kindBits_ |= bits; }

private:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;     // onEnable has run and onDisable has not
    bool started_ = false;
    bool registered_ = false;  // the World has woken it (pending list flushed)
    bool destroyed_ = false;
    uint32_t kindBits_ = 0;
};

// A component class that owns a kind bit (see Component::kindBits): found
// by its bit instead of a cast. A subclass that only inherits the bit is not.
template <class T>
concept KindTagged = requires {
    { T::kKindBit } -> std::convertible_to<uint32_t>;
    typename T::KindOwner;
} && std::is_same_v<typename T::KindOwner, T>;

// `c` as a T, or null: a bit test for kind-tagged classes, a cast otherwise.
template <class T>
T* componentAs(Component* c) {
    if constexpr (KindTagged<T>) return (c->kindBits() & T::kKindBit) ? static_cast<T*>(c) : nullptr;
    else return dynamic_cast<T*>(c);
}

// CRTP helper giving a component its copy for templates:
//   class Spinner : public eng::ComponentT<Spinner> { ... };
template <class Derived, class Base = Component>
class ComponentT : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace eng
