/*
 * Passes a component's requests on to its owner's World. Most calls need owner_, which
 * GameObject::attach() sets, so they cannot be made from a constructor.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }

bool Component::isActiveAndEnabled() const {
    return live_ && !destroyed_ && enabled_ && owner_ && owner_->activeInHierarchy();
}

void Component::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // Before registration only the flag changes; the World is not told.
    if (owner_ && registered_) owner_->world().enableChanged(*this);
}

SequenceHandle Component::startSequence(Sequence seq) { return world().startSequence(*this, std::move(seq)); }
void Component::stopSequence(SequenceHandle h) { world().stopSequence(h.id); }
void Component::stopAllSequences() { world().stopSequencesOf(this); }

void Component::invoke(std::function<void()> fn, float delay) {
    world().delayed_.push_back({this, nullptr, std::move(fn), delay, world().frameIndex()});
}

void Component::cancelInvokes() {
    // Entries are emptied, not erased, so the list keeps its size and order.
    for (auto& d : world().delayed_)
        if (d.owner == this) d.fn = nullptr;
}

}  // namespace eng
