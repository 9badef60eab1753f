// The World runs one game: it owns the scene objects, the frame loop, the
// scenes by build index, timed sequences, delayed calls, time and random
// numbers, and the services (systems) the components reach through it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Sequence.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Application.h"

namespace eng {

class Prefs;
class Application;

// A service the frame loop drives (physics, input, rendering, audio...).
// Hooks run in the order systems were added.
class System {
public:
    virtual ~System() = default;
    virtual void frameBegin(World&) {}             // before any hook of the frame (input polling)
    virtual void fixedStep(World&, float /*dt*/) {} // after the fixedUpdate hooks of each step
    virtual void afterUpdate(World&) {}            // after lateUpdate: rendering, audio
    virtual void frameEnd(World&) {}               // after destruction took effect
    virtual void sceneUnloaded(World&) {}          // after a scene's objects were destroyed
    virtual void objectDestroyed(GameObject&) {}   // just before an object is freed
};

struct SceneInfo {
    int buildIndex = -1;
    std::string name;
    std::function<void(World&)> build;  // creates the scene's objects
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- services ----
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    Prefs& prefs();              // asserts one was set
    Application& app();          // asserts one was set
    void setPrefs(Prefs* p) { prefs_ = p; }       // not owned
    void setApp(Application* a) { app_ = a; }     // not owned

    template <class T>
    T& addSystem(std::unique_ptr<T> s) {
        T& ref = *s;
        systems_.push_back({std::type_index(typeid(T)), std::move(s)});
        return ref;
    }
    template <class T, class... Args>
    T& emplaceSystem(Args&&... args) {
        return addSystem(std::make_unique<T>(std::forward<Args>(args)...));
    }
    // The system registered as T (or derived from it), or nullptr. T may
    // also be a service interface that some system implements.
    template <class T>
    T* findSystem() const {
        if constexpr (std::is_base_of_v<System, T>) {
            for (auto& e : systems_)
                if (e.type == typeid(T)) return static_cast<T*>(e.system.get());
        }
        for (auto& e : systems_)
            if (auto* p = dynamic_cast<T*>(e.system.get())) return p;
        return nullptr;
    }
    template <class T>
    T& get() const {
        T* p = findSystem<T>();
        if (!p) missingSystem(typeid(T).name());
        return *p;
    }

    // ---- objects ----
    GameObject& createObject(std::string name, const Vec3& position = {});
    // An object template: kept inactive, never updated, copied by instantiate().
    GameObject& createTemplate(std::string name);
    // Copies `source` and its children with every component and field value;
    // references inside the copy point into the copy. The copy is active.
    GameObject& instantiate(const GameObject& source);
    GameObject& instantiate(const GameObject& source, const Vec3& pos, const Quat& rot);
    GameObject& instantiate(const GameObject& source, Transform* parent);
    // Destruction takes effect at the end of the frame (or `delay` s later).
    void destroy(GameObject& obj, float delay = 0);
    void destroy(Component& c);

    GameObject* find(std::string_view name) const;  // first active object by name
    GameObject* findWithTag(std::string_view tag) const;
    void findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_) {
            if (o->isTemplate_ || o->destroyPending_) continue;
            if (!includeInactive && !o->activeInHierarchy_) continue;
            if (auto* c = o->getComponent<T>()) return c;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // ---- scenes ----
    void registerScene(int buildIndex, std::string name, std::function<void(World&)> build);
    // Loads at the end of the current frame (immediately when no frame runs).
    void loadScene(int buildIndex);
    void loadScene(std::string_view name);
    int activeSceneIndex() const { return activeScene_; }
    std::string activeSceneName() const;
    int sceneCount() const { return static_cast<int>(scenes_.size()); }
    bool hasScene(int buildIndex) const;
    // Called after every scene load, once the scene's objects are awake.
    void addSceneLoadedListener(std::function<void(World&, int buildIndex)> fn) {
        sceneLoaded_.push_back(std::move(fn));
    }

    // ---- the frame loop ----
    // Runs one frame of `realDt` seconds (clamped to time().maximumDeltaTime).
    void step(float realDt);
    // Wakes components added since the last flush (awake, onEnable).
    void flushPending();
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // A full-screen overlay (an ad) covers the game: while any hold is on,
    // frames run only the systems' hooks (input, UI, drawing, audio): no
    // component hook, physics step, sequence or delayed call runs, game time
    // stands still and deltaTime is 0. Unscaled time goes on. The time scale
    // is not touched. Holds nest; each hold is released once.
    void holdForOverlay() { ++overlayHolds_; }
    void releaseOverlayHold() {
        if (overlayHolds_ > 0) --overlayHolds_;
    }
    bool heldByOverlay() const { return overlayHolds_ > 0; }
    // A full-screen overlay that lets the game run under it (an ad network
    // whose SDK does not stop the game): the frames run as usual, only the
    // overlay takes pointer input. Covers nest like holds.
    void coverByOverlay() { ++overlayCovers_; }
    void releaseOverlayCover() {
        if (overlayCovers_ > 0) --overlayCovers_;
    }
    // Whether any full-screen overlay is up, holding the game or not. The
    // game's sound and music are silent while this is true.
    bool coveredByOverlay() const { return overlayHolds_ > 0 || overlayCovers_ > 0; }
    // A scene load was asked for and happens at the end of this frame.
    bool sceneLoadPending() const { return pendingScene_ >= 0; }
    // Frames are numbered from 1; between frames this is the last finished one.
    // Waits begun in frame n count time from frame n + 1 on.
    uint64_t frameIndex() const { return inFrame_ ? time_.frameCount + 1 : time_.frameCount; }
    // Whether a sequence started by any component is still running.
    bool sequenceRunning(uint64_t id) const;

    // Run-wide statics of the game register a reset so tests start clean.
    static void registerStaticReset(std::function<void()> fn);
    static void resetStatics();

private:
    friend class GameObject;
    friend class Component;
    struct SystemEntry {
        std::type_index type;
        std::unique_ptr<System> system;
    };
    struct SeqSlot {
        Component* owner;
        Sequence::Handle handle;
        uint64_t id;
        bool stopRequested;
    };
    struct Delayed {
        Component* owner;       // for invokes
        GameObject* object;     // for delayed destroys
        std::function<void()> fn;
        double remaining;
        uint64_t frame;
    };

    [[noreturn]] static void missingSystem(const char* name);
    GameObject& adopt(std::unique_ptr<GameObject> obj);
    GameObject& cloneTree(const GameObject& src, Transform* parent, RefMap& map,
                          std::vector<std::pair<const Component*, Component*>>& pairs);
    void componentAttached(Component& c);
    void wake(Component& c);
    void activationChanged(Component& c, bool nowActive);
    void enableChanged(Component& c);
    void rebuildLive();
    template <class F>
    void forEachLive(F&& f);
    void runStarts();
    void resumeSequences();
    void runDelayed();
    void processDestroy();
    void destroyNow(GameObject& obj);
    void doLoadScene(int index);
    SequenceHandle startSequence(Component& owner, Sequence seq);
    void stopSequence(uint64_t id);
    void stopSequencesOf(const Component* owner);
    void resumeSlot(size_t index);
    bool readyToResume(const SeqSlot& s);
    void removeFreed();
    void stepHeld();
    void endFrame();
    void finishHeldFrame();

    Time time_;
    Random random_;
    Prefs* prefs_ = nullptr;
    Application* app_ = nullptr;
    std::unique_ptr<Prefs> ownedPrefs_;      // fallback when none was set
    std::unique_ptr<Application> ownedApp_;  // fallback when none was set
    std::vector<SystemEntry> systems_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> pending_;
    std::vector<Component*> wakeBatch_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<std::unique_ptr<Component>> graveyard_;
    std::vector<uint64_t> resuming_;  // ids of the sequences running now, outermost first
    std::vector<Component*> live_;
    std::vector<Component*> liveSnapshot_;
    bool liveDirty_ = true;
    std::vector<Component*> startQueue_;
    std::vector<SeqSlot> sequences_;
    uint64_t nextSeqId_ = 1;
    std::vector<Delayed> delayed_;
    std::vector<GameObject*> destroyQueue_;
    std::vector<SceneInfo> scenes_;
    std::vector<std::function<void(World&, int)>> sceneLoaded_;
    int activeScene_ = -1;
    int pendingScene_ = -1;
    bool inFrame_ = false;
    bool quitRequested_ = false;
    int overlayHolds_ = 0;
    int overlayCovers_ = 0;
    double fixedAccumulator_ = 0;
    World* previousCurrent_ = nullptr;
};

}  // namespace eng
