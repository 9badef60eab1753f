/*
 * Keeps an object's components and active state in step with the object tree. Activity flows
 * downward: setActive() and hierarchyChanged() read the parent's state, then refreshActive()
 * recomputes this object and its descendants and tells the World about the components of objects
 * that switched. Contact events take a separate path through sendToLive(), which reaches just the
 * components that are active and enabled.
 */
#include "engine/scene/GameObject.h"

#include <algorithm>

#include "engine/scene/World.h"

namespace eng {

GameObject::GameObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

// The range keeps the shift in layerBit() within its 32 bits.
void GameObject::setLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

GameObject* GameObject::parentObject() const {
    Transform* p = transform_.parent();
    return p ? &p->gameObject() : nullptr;
}

GameObject& GameObject::createChild(std::string name, const Vec3& localPos) {
    GameObject& child = world_->createObject(std::move(name));
    child.isTemplate_ = isTemplate_;
    child.transform().setParent(&transform_, false);
    child.transform().setLocalPosition(localPos);
    return child;
}

void GameObject::dontDestroyOnLoad() {
    Transform* root = transform_.root();
    root->gameObject().dontDestroy_ = true;
}

bool GameObject::survivesSceneLoad() const {
    // Only the root's flag counts, so an object moved under another root follows that one.
    const Transform* t = &transform_;
    while (t->parent()) t = t->parent();
    return t->gameObject().dontDestroy_;
}

void GameObject::attach(std::unique_ptr<Component> c) {
    // Owner and list entry are set before the World is told, so it receives a component that can
    // already reach its object.
    c->owner_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    world_->componentAttached(ref);
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    GameObject* p = parentObject();
    // Under an inactive parent, setActive(true) changes only activeSelf_; the object stays
    // inactive until the parent is switched on.
    refreshActive(p ? p->activeInHierarchy_ : true);
}

void GameObject::hierarchyChanged() {
    GameObject* p = parentObject();
    refreshActive(p ? p->activeInHierarchy_ : true);
}

void GameObject::refreshActive(bool parentActive) {
    bool now = !isTemplate_ && activeSelf_ && parentActive && !destroyPending_;
    bool changed = now != activeInHierarchy_;
    // Stored before the World is notified, so isActiveAndEnabled() already sees the new state.
    activeInHierarchy_ = now;
    if (changed) {
        // Index loop: a hook may add components to this object.
        for (size_t i = 0; i < components_.size(); ++i) world_->activationChanged(*components_[i], now);
    }
    for (size_t i = 0; i < transform_.children().size(); ++i)
        transform_.children()[i]->gameObject().refreshActive(now);
}

namespace {
template <class F>
void sendToLive(const std::vector<std::unique_ptr<Component>>& comps, F&& f) {
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        // Checked just before each call, so a component disabled by an earlier hook is skipped.
        if (c->isActiveAndEnabled()) f(*c);
    }
}
}  // namespace

void GameObject::sendTriggerEnter(Collider& o) { sendToLive(components_, [&](Component& c) { c.onTriggerEnter(o); }); }
void GameObject::sendTriggerStay(Collider& o) { sendToLive(components_, [&](Component& c) { c.onTriggerStay(o); }); }
void GameObject::sendTriggerExit(Collider& o) { sendToLive(components_, [&](Component& c) { c.onTriggerExit(o); }); }
void GameObject::sendCollisionEnter(const Collision& o) {
    sendToLive(components_, [&](Component& c) { c.onCollisionEnter(o); });
}
void GameObject::sendCollisionStay(const Collision& o) {
    sendToLive(components_, [&](Component& c) { c.onCollisionStay(o); });
}
void GameObject::sendCollisionExit(const Collision& o) {
    sendToLive(components_, [&](Component& c) { c.onCollisionExit(o); });
}

}  // namespace eng
