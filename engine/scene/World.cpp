/*
 * Owns the scene's objects, systems, sequences and delayed calls, and drives them one frame at a
 * time through step(). New components wait in a queue until flushPending() wakes them, and are
 * started before their first update. Destruction and scene loads asked for during a frame are
 * queued and carried out near its end, so pointers held by running hooks stay valid until then.
 * gCurrent names the World that coroutine waits ask for the frame count; step() sets it for the
 * length of the frame.
 */
#include "engine/scene/World.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"

namespace eng {

namespace {
World* gCurrent = nullptr;
// A function-local static is built on first use, so registrations made during static
// initialization work whatever order the source files are initialized in.
std::vector<std::function<void()>>& staticResets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}
constexpr double kWaitEpsilon = 1e-6;  // s, absorbs float drift of summed frame times
}  // namespace

namespace detail {
uint64_t currentFrame() { return gCurrent ? gCurrent->frameIndex() : 0; }
bool sequenceRunning(uint64_t id) { return gCurrent && gCurrent->sequenceRunning(id); }
}  // namespace detail

// The earlier current World is saved before gCurrent is replaced, so the destructor can put it
// back; nested Worlds must therefore end in reverse order of creation.
World::World() : previousCurrent_(gCurrent) {
    gCurrent = this;
    objects_.reserve(256);
    resuming_.reserve(16);
}

// With inFrame_ set, a destroy() or loadScene() call from a hook is only queued. Objects go before
// the systems, which their hooks may still use.
World::~World() {
    // Free every object with its hooks, so components can release system state.
    inFrame_ = true;
    std::vector<GameObject*> roots;
    for (auto& o : objects_) {
        o->destroyPending_ = true;  // the whole world goes: hooks see every object as leaving
        if (!o->transform().parent()) roots.push_back(o.get());
    }
    for (GameObject* r : roots) destroyNow(*r);
    objects_.clear();
    for (auto& s : sequences_)
        if (s.handle) s.handle.destroy();
    sequences_.clear();
    // Systems go in reverse order of addition (the renderer before its window).
    while (!systems_.empty()) systems_.pop_back();
    if (gCurrent == this) gCurrent = previousCurrent_;
}

Prefs& World::prefs() {
    if (!prefs_) {
        Log::error("no preference store set; using an in-memory one");
        ownedPrefs_ = std::make_unique<Prefs>();
        prefs_ = ownedPrefs_.get();
    }
    return *prefs_;
}

Application& World::app() {
    if (!app_) {
        ownedApp_ = std::make_unique<Application>("/tmp/truckduel-default", "local.app");
        app_ = ownedApp_.get();
    }
    return *app_;
}

void World::missingSystem(const char* name) {
    Log::error(std::string("required system missing: ") + name);
    std::abort();
}

// ---------------------------------------------------------------- objects

GameObject& World::adopt(std::unique_ptr<GameObject> obj) {
    GameObject& ref = *obj;
    objects_.push_back(std::move(obj));
    liveDirty_ = true;
    return ref;
}

GameObject& World::createObject(std::string name, const Vec3& position) {
    GameObject& o = adopt(std::make_unique<GameObject>(*this, std::move(name)));
    o.transform().setLocalPosition(position);
    return o;
}

// A template is kept inactive, so flushPending() registers its components without waking them and
// the find functions pass over it. cloneTree() does not copy the isTemplate_ flag to the copies.
GameObject& World::createTemplate(std::string name) {
    GameObject& o = adopt(std::make_unique<GameObject>(*this, std::move(name)));
    o.isTemplate_ = true;
    o.activeInHierarchy_ = false;
    return o;
}

void World::componentAttached(Component& c) {
    liveDirty_ = true;
    pending_.push_back(&c);
}

// Copies src and its children depth first. References inside the copies may still point at the
// originals when it returns; map and pairs collect what instantiate() needs to redirect them.
GameObject& World::cloneTree(const GameObject& src, Transform* parent, RefMap& map,
                             std::vector<std::pair<const Component*, Component*>>& pairs) {
    GameObject& dst = adopt(std::make_unique<GameObject>(*this, src.name()));
    dst.tag_ = src.tag_;
    dst.layer_ = src.layer_;
    dst.activeSelf_ = src.activeSelf_;
    if (parent) {
        dst.transform_.parent_ = parent;
        parent->children_.push_back(&dst.transform_);
    }
    dst.transform_.localPos_ = src.transform_.localPos_;
    dst.transform_.localRot_ = src.transform_.localRot_;
    dst.transform_.localScale_ = src.transform_.localScale_;
    map.add(&src, &dst);
    map.add(&src.transform_, &dst.transform_);
    for (auto& c : src.components_) {
        if (c->destroyed_) continue;
        std::unique_ptr<Component> copy = c->clone();
        copy->owner_ = &dst;
        map.add(c.get(), copy.get());
        pairs.emplace_back(c.get(), copy.get());
        Component& ref = *copy;
        dst.components_.push_back(std::move(copy));
        componentAttached(ref);
    }
    for (Transform* child : src.transform_.children()) cloneTree(child->gameObject(), &dst.transform_, map, pairs);
    return dst;
}

GameObject& World::instantiate(const GameObject& source, Transform* parent) {
    RefMap map;
    std::vector<std::pair<const Component*, Component*>> pairs;
    GameObject& root = cloneTree(source, parent, map, pairs);
    if (source.isTemplate_ || !source.transform_.parent()) root.name_ += "(Clone)";
    // Remapping waits until the whole tree is copied, so a reference to a later sibling finds its
    // copy. It must also come before flushPending(), where awake() may use those references.
    for (auto& [from, to] : pairs) to->remapReferences(map);
    root.hierarchyChanged();
    flushPending();
    return root;
}

GameObject& World::instantiate(const GameObject& source) { return instantiate(source, nullptr); }

GameObject& World::instantiate(const GameObject& source, const Vec3& pos, const Quat& rot) {
    GameObject& o = instantiate(source, nullptr);
    // The components of an active copy have been woken by now, so their awake() and onEnable() run
    // before this pose is set.
    o.transform().setPositionAndRotation(pos, rot);
    return o;
}

// A call for an object already pending is ignored. With a delay the object is not pending yet:
// runDelayed() calls back here once the time is up. Outside a frame an undelayed destruction
// happens at once.
void World::destroy(GameObject& obj, float delay) {
    if (obj.destroyPending_) return;
    if (delay > 0) {
        delayed_.push_back({nullptr, &obj, {}, delay, frameIndex()});
        return;
    }
    obj.destroyPending_ = true;
    destroyQueue_.push_back(&obj);
    if (!inFrame_) processDestroy();
}

void World::destroy(Component& c) {
    if (c.destroyed_) return;
    componentDestroyQueue_.push_back(&c);
    if (!inFrame_) processDestroy();
}

// Searches in order of creation and returns the first match, or null; inactive objects and those
// awaiting destruction are skipped.
GameObject* World::find(std::string_view name) const {
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyPending_ && o->name_ == name) return o.get();
    return nullptr;
}

GameObject* World::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyPending_ && o->tag_ == tag) return o.get();
    return nullptr;
}

// Appends to out without clearing it.
void World::findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyPending_ && o->tag_ == tag) out.push_back(o.get());
}

// ---------------------------------------------------------------- lifecycle

void World::flushPending() {
    while (!pending_.empty()) {
        wakeBatch_.swap(pending_);
        pending_.clear();
        for (Component* c : wakeBatch_) {
            if (c->destroyed_ || c->registered_) continue;
            // activationChanged() ignores a component until this is set. On an inactive object
            // awake() is then left to the first activation.
            c->registered_ = true;
            if (c->owner_->activeInHierarchy_) wake(*c);
        }
        wakeBatch_.clear();
    }
}

// awoken_ and live_ are set before the hooks they guard, so a hook that leads back here does not
// run twice. awake() may switch the component off, which is why enabled_ and the active state are
// tested after it.
void World::wake(Component& c) {
    if (!c.awoken_) {
        c.awoken_ = true;
        c.awake();
    }
    if (c.enabled_ && c.owner_->activeInHierarchy_ && !c.live_ && !c.destroyed_) {
        c.live_ = true;
        liveDirty_ = true;
        c.onEnable();
        if (!c.started_) startQueue_.push_back(&c);
    }
}

void World::activationChanged(Component& c, bool nowActive) {
    if (!c.registered_ || c.destroyed_) return;
    if (nowActive) {
        wake(c);
        return;
    }
    stopSequencesOf(&c);  // deactivation ends the object's sequences
    if (c.live_) {
        c.live_ = false;
        liveDirty_ = true;
        c.onDisable();
    }
}

// Unlike deactivating the object, switching off one component leaves its sequences running:
// resumeSequences() skips only those whose object is inactive.
void World::enableChanged(Component& c) {
    if (c.destroyed_) return;
    if (c.enabled_) {
        if (c.owner_->activeInHierarchy_) wake(c);
    } else if (c.live_) {
        c.live_ = false;
        liveDirty_ = true;
        c.onDisable();
    }
}

void World::rebuildLive() {
    live_.clear();
    for (auto& o : objects_) {
        if (!o->activeInHierarchy_) continue;
        for (auto& c : o->components_)
            if (c->live_ && !c->destroyed_) live_.push_back(c.get());
    }
    liveDirty_ = false;
}

// The snapshot lets hooks enable, disable or create components during the pass: newcomers wait for
// the next pass, and one switched off midway is caught by the test before its call.
template <class F>
void World::forEachLive(F&& f) {
    if (liveDirty_) rebuildLive();
    liveSnapshot_.assign(live_.begin(), live_.end());
    for (Component* c : liveSnapshot_)
        if (c->started_ && c->isActiveAndEnabled()) f(*c);
}

void World::runStarts() {
    // Indexed, because start() can enable further components and grow the queue; these are started
    // in the same pass. Inactive ones are dropped here and queued again by wake() when they come
    // back.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (c->started_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->start();
    }
    startQueue_.clear();
}

// ---------------------------------------------------------------- sequences

SequenceHandle World::startSequence(Component& owner, Sequence seq) {
    Sequence::Handle h = seq.release();
    if (!h) return {};
    if (!owner.owner_->activeInHierarchy_ || owner.destroyed_) {
        Log::error("sequence not started: object " + owner.owner_->name_ + " is inactive");
        h.destroy();
        return {};
    }
    uint64_t id = nextSeqId_++;
    sequences_.push_back({&owner, h, id, false});
    // Runs the body up to its first wait before the handle is returned, so the sequence may
    // already have ended when the caller gets its id.
    resumeSlot(sequences_.size() - 1);
    return {id};
}

bool World::sequenceRunning(uint64_t id) const {
    if (id == 0) return false;
    for (auto& s : sequences_)
        if (s.id == id) return s.handle && !s.stopRequested;
    return false;
}

void World::resumeSlot(size_t index) {
    Sequence::Handle h = sequences_[index].handle;
    uint64_t id = sequences_[index].id;
    resuming_.push_back(id);  // sequences resume inside each other when one starts another
    h.resume();
    resuming_.pop_back();
    // The vector may have grown while the sequence ran: find the slot again.
    for (auto& s : sequences_) {
        if (s.id != id) continue;
        if (h.done() || s.stopRequested) {
            if (h.done() && h.promise().failed)
                Log::error("a sequence of " + s.owner->owner_->name_ + " ended with an exception");
            h.destroy();
            s.handle = {};
        }
        break;
    }
}

void World::stopSequence(uint64_t id) {
    for (auto& s : sequences_) {
        if (s.id != id || !s.handle) continue;
        // Destroying a coroutine that is not suspended is undefined behaviour, so a sequence found
        // in resuming_ is only marked. That covers the innermost one and also those that are in
        // the middle of starting it.
        if (std::find(resuming_.begin(), resuming_.end(), id) != resuming_.end()) {
            s.stopRequested = true;  // it is running now: destroyed once it suspends
        } else {
            s.handle.destroy();
            s.handle = {};
        }
    }
}

void World::stopSequencesOf(const Component* owner) {
    for (auto& s : sequences_)
        if (s.owner == owner && s.handle) stopSequence(s.id);
}

bool World::readyToResume(const SeqSlot& s) {
    auto& p = s.handle.promise();
    // frameCount is raised in endFrame(), after the sequences have run, so the running frame is
    // one higher. Time is charged to a wait only if its suspendedFrame is below this number.
    uint64_t frame = time_.frameCount + 1;  // the running frame
    switch (p.wait) {
        case WaitKind::Seconds:
            if (p.suspendedFrame < frame) p.remaining -= time_.deltaTime;
            // With frames of 0.1f s, a wait of 0.3f s still has about 7e-9 s left after the third
            // subtraction; the epsilon lets it resume there instead of a frame later.
            return p.remaining <= kWaitEpsilon;
        case WaitKind::Frame:
            return p.suspendedFrame < frame;
        case WaitKind::Until:
            return p.suspendedFrame < frame && (!p.until || p.until());
        case WaitKind::Sequence:
            // No frame test here: if the awaited sequence sits in an earlier slot and ends in this
            // pass, the waiter resumes in the same pass; if it sits in a later slot, in the next
            // one.
            return !sequenceRunning(p.awaitedId);
        case WaitKind::None:
            return true;
    }
    return true;
}

void World::resumeSequences() {
    // Fixed up front: sequences started during the pass have already run to their first wait in
    // startSequence() and are first polled in the next pass.
    size_t n = sequences_.size();
    for (size_t i = 0; i < n; ++i) {
        if (!sequences_[i].handle || sequences_[i].stopRequested) continue;
        if (!sequences_[i].owner->isActiveAndEnabled() && !sequences_[i].owner->owner_->activeInHierarchy_) continue;
        if (readyToResume(sequences_[i])) resumeSlot(i);
    }
    sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                    [](const SeqSlot& s) { return !s.handle; }),
                     sequences_.end());
}

void World::runDelayed() {
    size_t n = delayed_.size();
    for (size_t i = 0; i < n; ++i) {
        Delayed& d = delayed_[i];
        if (!d.fn && !d.object) continue;
        if (d.frame < time_.frameCount + 1) d.remaining -= time_.deltaTime;
        if (d.remaining > kWaitEpsilon) continue;
        if (d.object) {
            GameObject* o = d.object;
            d.object = nullptr;
            destroy(*o);
        } else {
            // Moved out before the call, which may reallocate delayed_ and would otherwise pull
            // the running function away.
            std::function<void()> fn = std::move(delayed_[i].fn);
            delayed_[i].fn = nullptr;
            if (fn) fn();  // may push to delayed_: `d` is not used after this
        }
    }
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(),
                                  [](const Delayed& d) { return !d.fn && !d.object; }),
                   delayed_.end());
}

// ---------------------------------------------------------------- destruction

void World::destroyNow(GameObject& obj) {
    // Children first, so a parent's onDestroy still finds a consistent tree.
    while (!obj.transform_.children_.empty()) destroyNow(obj.transform_.children_.back()->gameObject());
    obj.destroyPending_ = true;
    obj.activeInHierarchy_ = false;
    // All components are disabled before the first onDestroy(), so that hook finds no component of
    // this object still live.
    for (auto& c : obj.components_) {
        if (c->live_) {
            c->live_ = false;
            c->onDisable();
        }
    }
    for (auto& c : obj.components_) {
        stopSequencesOf(c.get());
        // Pairs with awake(): a component that was never woken gets no onDestroy().
        if (c->awoken_ && !c->destroyed_) c->onDestroy();
        c->destroyed_ = true;
    }
    // Delayed destroys and calls tied to this object would otherwise reach freed memory;
    // runDelayed() sweeps the emptied entries.
    for (auto& d : delayed_) {
        if (d.object == &obj) d.object = nullptr;
        if (d.owner && d.owner->owner_ == &obj) {
            d.owner = nullptr;
            d.fn = nullptr;
        }
    }
    for (auto& s : systems_) s.system->objectDestroyed(obj);
    if (Transform* p = obj.transform_.parent_) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &obj.transform_), sib.end());
        obj.transform_.parent_ = nullptr;
    }
    // Only marked here; the storage lasts until removeFreed(), so the flags can still be read.
    obj.freed_ = true;
    liveDirty_ = true;
}

void World::removeFreed() {
    auto isFreedComp = [](Component* c) { return c->destroyed_; };
    // The queues are filtered while the components still exist, because the test reads destroyed_;
    // erasing from objects_ has to come last.
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), isFreedComp), pending_.end());
    startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), isFreedComp), startQueue_.end());
    live_.clear();
    liveSnapshot_.clear();
    liveDirty_ = true;
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::unique_ptr<GameObject>& o) { return o->freed_; }),
                   objects_.end());
}

void World::processDestroy() {
    bool any = false;
    // Indexed, since a hook may queue more while this runs. A component queued twice is caught by
    // destroyed_.
    for (size_t i = 0; i < componentDestroyQueue_.size(); ++i) {
        Component* c = componentDestroyQueue_[i];
        if (c->destroyed_) continue;
        if (c->live_) {
            c->live_ = false;
            c->onDisable();
        }
        stopSequencesOf(c);
        if (c->awoken_) c->onDestroy();
        c->destroyed_ = true;
        auto& comps = c->owner_->components_;
        for (auto& d : delayed_)
            if (d.owner == c) {
                d.owner = nullptr;
                d.fn = nullptr;
            }
        // Keep the storage until removeFreed so pointers in this frame stay valid.
        graveyard_.push_back(nullptr);
        for (auto it = comps.begin(); it != comps.end(); ++it)
            if (it->get() == c) {
                graveyard_.back() = std::move(*it);
                comps.erase(it);
                break;
            }
        any = true;
    }
    componentDestroyQueue_.clear();
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        GameObject* o = destroyQueue_[i];
        // A child queued on its own may already have gone with its parent in this loop.
        if (!o->freed_) destroyNow(*o);
        any = true;
    }
    destroyQueue_.clear();
    if (any) {
        removeFreed();
        graveyard_.clear();
    }
}

// ---------------------------------------------------------------- scenes

void World::registerScene(int buildIndex, std::string name, std::function<void(World&)> build) {
    scenes_.push_back({buildIndex, std::move(name), std::move(build)});
}

void World::loadScene(int buildIndex) {
    if (inFrame_)
        pendingScene_ = buildIndex;
    else
        doLoadScene(buildIndex);
}

bool World::hasScene(int buildIndex) const {
    for (auto& s : scenes_)
        if (s.buildIndex == buildIndex) return true;
    return false;
}

void World::loadScene(std::string_view name) {
    for (auto& s : scenes_)
        if (s.name == name) return loadScene(s.buildIndex);
    Log::error("no scene named " + std::string(name));
}

std::string World::activeSceneName() const {
    for (auto& s : scenes_)
        if (s.buildIndex == activeScene_) return s.name;
    return {};
}

void World::doLoadScene(int index) {
    const SceneInfo* info = nullptr;
    for (auto& s : scenes_)
        if (s.buildIndex == index) info = &s;
    if (!info) {
        Log::error("no scene with build index " + std::to_string(index));
        return;
    }
    bool wasInFrame = inFrame_;
    // Makes destroy() and loadScene() calls from hooks and from the build function wait, even when
    // this load itself runs outside a frame.
    inFrame_ = true;
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (!o->survivesSceneLoad() && !o->freed_) {
            o->destroyPending_ = true;  // the whole scene goes at once
            if (!o->transform_.parent_) roots.push_back(o.get());
        }
    for (GameObject* r : roots) destroyNow(*r);
    removeFreed();
    for (auto& s : systems_) s.system->sceneUnloaded(*this);
    activeScene_ = index;
    time_.timeSinceLevelLoad = 0;
    info->build(*this);
    // Wakes the new components before the scene-loaded callbacks run; the second flush takes in
    // what those callbacks add. start() waits for the next step().
    flushPending();
    for (auto& fn : sceneLoaded_) fn(*this, index);
    flushPending();
    inFrame_ = wasInFrame;
}

// ---------------------------------------------------------------- frame loop

void World::step(float realDt) {
    // Put back at the end, so stepping one World from within another leaves the outer one current.
    World* outerCurrent = gCurrent;
    gCurrent = this;
    inFrame_ = true;
    time_.unscaledDeltaTime = std::clamp(realDt, 0.0f, time_.maximumDeltaTime);
    time_.deltaTime = time_.unscaledDeltaTime * time_.timeScale;
    float frameDt = time_.deltaTime;
    if (heldByOverlay()) {
        stepHeld();
        gCurrent = outerCurrent ? outerCurrent : this;
        return;
    }

    for (auto& s : systems_) s.system->frameBegin(*this);
    if (heldByOverlay()) {
        // An overlay came up at the start of this frame: the game stops here.
        time_.deltaTime = 0;
        finishHeldFrame();
        gCurrent = outerCurrent ? outerCurrent : this;
        return;
    }
    flushPending();
    runStarts();

    fixedAccumulator_ += frameDt;
    const float fdt = time_.fixedDeltaTime;
    // Takes as many fixed steps as fit and carries the rest over: from an empty accumulator, 0.05
    // s with a step of 0.02 s gives two steps and leaves 0.01 s. A step of 0 would never use
    // anything up, hence the fdt > 0 test.
    while (fdt > 0 && fixedAccumulator_ + kWaitEpsilon >= fdt) {
        fixedAccumulator_ -= fdt;
        time_.inFixedStep = true;
        // Code in the fixed step reads the step length as deltaTime; the frame's own value is
        // restored for update() and the waits.
        time_.deltaTime = fdt;
        forEachLive([](Component& c) { c.fixedUpdate(); });
        for (auto& s : systems_) s.system->fixedStep(*this, fdt);
        time_.inFixedStep = false;
        time_.deltaTime = frameDt;
        flushPending();
    }
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;

    runStarts();
    forEachLive([](Component& c) { c.update(); });
    resumeSequences();
    runDelayed();
    forEachLive([](Component& c) { c.lateUpdate(); });
    for (auto& s : systems_) s.system->afterUpdate(*this);

    processDestroy();
    // Added at the end, so during the frame time reads as it stood at the frame's start.
    time_.time += frameDt;
    time_.unscaledTime += time_.unscaledDeltaTime;
    time_.timeSinceLevelLoad += frameDt;
    endFrame();
    gCurrent = outerCurrent ? outerCurrent : this;
}

// A frame under a full-screen overlay: the systems see it (input, the UI,
// drawing, sound), the game does not.
void World::stepHeld() {
    time_.deltaTime = 0;
    for (auto& s : systems_) s.system->frameBegin(*this);
    finishHeldFrame();
}

// The end of every frame, held or not: a scene load asked for takes effect,
// then the systems' frameEnd.
void World::endFrame() {
    if (pendingScene_ >= 0) {
        int index = pendingScene_;
        // Cleared before the load, so a request made while the new scene is being built is kept
        // for the next frame.
        pendingScene_ = -1;
        doLoadScene(index);
    }
    for (auto& s : systems_) s.system->frameEnd(*this);
    if (prefs_) prefs_->commit();  // the frame's preference writes, in one transaction
    ++time_.frameCount;
    inFrame_ = false;
}

// Creation and destruction asked for by systems still take effect under an overlay, but no
// component update, sequence or delayed call runs, and only unscaled time moves on.
void World::finishHeldFrame() {
    time_.deltaTime = 0;
    flushPending();
    for (auto& s : systems_) s.system->afterUpdate(*this);
    processDestroy();
    time_.unscaledTime += time_.unscaledDeltaTime;
    endFrame();
}

// ---------------------------------------------------------------- statics

void World::registerStaticReset(std::function<void()> fn) { staticResets().push_back(std::move(fn)); }

// Runs the callbacks in the order they were registered and keeps them, so a later call runs them
// again.
void World::resetStatics() {
    for (auto& fn : staticResets()) fn();
}

}  // namespace eng
