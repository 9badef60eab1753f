/*
 * Steps small worlds frame by frame and checks when component hooks, sequences, delayed calls,
 * destruction, scene loads, template copies and preference commits take effect. Many tests share a
 * pattern: TestWorld supplies a store and a journal, Recorder writes each hook into that journal,
 * and Stepper counts how far its sequences got. Tests call flushPending or step a frame before
 * relying on a new component being live, then clear the journal so that the comparison covers just
 * the frames of interest.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/World.h"

using namespace eng;

namespace {

// Records every hook it gets into a shared journal.
struct Journal {
    std::vector<std::string> lines;
    // Matches whole lines, so "a.fixed" counts one hook of one recorder and nothing else.
    int count(const std::string& s) const {
        int n = 0;
        for (auto& l : lines) n += l == s;
        return n;
    }
};

class Recorder : public ComponentT<Recorder> {
public:
    // Must be set before the first hook arrives, as log() uses it unchecked. TestWorld::recorder
    // sets it after addComponent returns, which works because awake does not run inside that call.
    Journal* journal = nullptr;
    std::string id = "r";
    void log(const char* hook) { journal->lines.push_back(id + "." + hook); }
    void awake() override { log("awake"); }
    void onEnable() override { log("enable"); }
    void onDisable() override { log("disable"); }
    void start() override { log("start"); }
    void update() override { log("update"); }
    void lateUpdate() override { log("late"); }
    void fixedUpdate() override { log("fixed"); }
    void onDestroy() override { log("destroy"); }
};

// A sequence owner that notes each step it reaches.
class Stepper : public ComponentT<Stepper> {
public:
    // May stay null: tests that look at reached alone never set it.
    Journal* journal = nullptr;
    int reached = 0;
    Sequence waitThenMark(double seconds) {
        co_await waitSeconds(seconds);
        reached = 1;
        if (journal) journal->lines.push_back("seq");
    }
    // Adds one to reached for each wait that completes, so the count equals the frames lived
    // through. Two sequences on the same component add to the same counter.
    Sequence frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await nextFrame();
            ++reached;
        }
    }
};

// One-line world: a World with an in-memory store.
struct TestWorld {
    Journal journal;  // outlives the world: components log while it shuts down
    // Declared before the world, so it is destroyed after it; the world is given its address, not
    // a copy.
    Prefs prefs;
    World world;
    TestWorld() { world.setPrefs(&prefs); }
    Recorder& recorder(GameObject& o, std::string id) {
        auto& r = o.addComponent<Recorder>();
        r.journal = &journal;
        r.id = std::move(id);
        return r;
    }
    // Steps n equal frames. At the default length, 60 calls make up one second of unscaled time.
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) world.step(dt);
    }
};

}  // namespace

TEST(WorldFrame, HookOrderWithTwoFixedSteps) {
    TestWorld t;
    auto& obj = t.world.createObject("a");
    t.recorder(obj, "a");
    auto& s = obj.addComponent<Stepper>();
    s.journal = &t.journal;
    t.world.flushPending();
    // Even a wait of zero seconds does not finish inside startSequence: the mark shows up after
    // the journal is cleared, during the step.
    s.startSequence(s.waitThenMark(0.0));
    // Drops the awake and enable lines that flushPending produced, so the list below holds one
    // frame's hooks.
    t.journal.lines.clear();
    t.world.step(0.04f);  // exactly two fixed steps of 0.02 s
    // The order within one frame: start comes before the first fixed step, and a finished wait
    // resumes between update and lateUpdate.
    std::vector<std::string> expected = {"a.start", "a.fixed", "a.fixed", "a.update", "seq", "a.late"};
    EXPECT_EQ(t.journal.lines, expected);
}

TEST(WorldFrame, FixedStepsFollowScaledTime) {
    TestWorld t;
    auto& obj = t.world.createObject("a");
    t.recorder(obj, "a");
    // With no scaled time passing, no fixed step falls due, and the ten frames leave no backlog
    // behind for later.
    t.world.time().timeScale = 0;
    t.frames(10);
    EXPECT_EQ(t.journal.count("a.fixed"), 0);
    EXPECT_EQ(t.journal.count("a.update"), 10);  // frame hooks keep running
    t.world.time().timeScale = 1;
    t.frames(50);  // 50/60 s = 41.67 steps of 0.02 s
    // The leftover 0.67 of a step stays unspent. Had the ten stopped frames counted, 60/60 s would
    // have given about 50 steps.
    EXPECT_EQ(t.journal.count("a.fixed"), 41);
}

TEST(WorldActivation, InactiveParentSilencesChild) {
    TestWorld t;
    auto& parent = t.world.createObject("parent");
    auto& child = parent.createChild("child");
    t.recorder(child, "c");
    t.frames(1);
    parent.setActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    // The child's own flag is untouched by the parent, which is why activating the parent alone
    // brings it back below.
    EXPECT_TRUE(child.activeSelf());
    t.journal.lines.clear();
    t.frames(3);
    EXPECT_EQ(t.journal.count("c.update"), 0);
    EXPECT_EQ(t.journal.count("c.fixed"), 0);
    parent.setActive(true);
    t.frames(1);
    EXPECT_EQ(t.journal.count("c.enable"), 1);
    EXPECT_EQ(t.journal.count("c.start"), 0) << "start runs once per component";
    EXPECT_EQ(t.journal.count("c.update"), 1);
}

TEST(WorldActivation, AwakeWaitsForFirstActivation) {
    TestWorld t;
    auto& o = t.world.createObject("o");
    o.setActive(false);
    // Added while the object is inactive, so even awake has to wait.
    t.recorder(o, "o");
    t.frames(2);
    EXPECT_TRUE(t.journal.lines.empty());
    o.setActive(true);
    // No frame runs between setActive and the check, so both hooks run inside that call, awake
    // first.
    std::vector<std::string> expected = {"o.awake", "o.enable"};
    EXPECT_EQ(t.journal.lines, expected);
}

TEST(WorldActivation, DisabledComponentGetsNoHooks) {
    TestWorld t;
    auto& o = t.world.createObject("o");
    auto& r = t.recorder(o, "o");
    t.frames(1);
    r.setEnabled(false);
    // The hook runs inside setEnabled, before another frame is stepped.
    EXPECT_EQ(t.journal.count("o.disable"), 1);
    t.journal.lines.clear();
    t.frames(2);
    EXPECT_TRUE(t.journal.lines.empty());
}

TEST(WorldSequences, TimeScaleZeroHoldsWait) {
    TestWorld t;
    auto& o = t.world.createObject("o");
    auto& s = o.addComponent<Stepper>();
    t.world.flushPending();
    s.startSequence(s.waitThenMark(1.0));
    t.world.time().timeScale = 0;
    // 200 frames are 3.3 s of real time, well past the wait of 1 s, so a wait on unscaled time
    // would fail the next check.
    t.frames(200);
    EXPECT_EQ(s.reached, 0);
    t.world.time().timeScale = 1;
    // Stops one frame short: 59/60 s is under the full second, and the next frame completes it.
    t.frames(59);
    EXPECT_EQ(s.reached, 0);
    t.frames(1);
    EXPECT_EQ(s.reached, 1);
}

TEST(WorldSequences, DeactivationEndsSequence) {
    TestWorld t;
    auto& o = t.world.createObject("o");
    auto& s = o.addComponent<Stepper>();
    t.world.flushPending();
    SequenceHandle h = s.startSequence(s.frames(100));
    t.frames(3);
    EXPECT_EQ(s.reached, 3);
    EXPECT_TRUE(t.world.sequenceRunning(h.id));
    o.setActive(false);
    // Checked with no frame in between: setActive itself ends the sequence rather than leaving it
    // for the next step.
    EXPECT_FALSE(t.world.sequenceRunning(h.id));
    o.setActive(true);
    t.frames(5);
    EXPECT_EQ(s.reached, 3) << "a sequence does not come back with its object";
}

TEST(WorldSequences, StopByHandleAndInactiveStartRefused) {
    TestWorld t;
    auto& o = t.world.createObject("o");
    auto& s = o.addComponent<Stepper>();
    t.world.flushPending();
    SequenceHandle a = s.startSequence(s.frames(10));
    SequenceHandle b = s.startSequence(s.frames(10));
    s.stopSequence(a);
    t.frames(2);
    EXPECT_FALSE(t.world.sequenceRunning(a.id));
    EXPECT_TRUE(t.world.sequenceRunning(b.id));
    // Both sequences share the counter, so two frames give 2 with one of them running and would
    // give 4 with both.
    EXPECT_EQ(s.reached, 2);
    o.setActive(false);
    LogCapture log;
    // Starting on an inactive object yields a handle that tests false and logs the reason, instead
    // of throwing or queueing the start.
    EXPECT_FALSE(s.startSequence(s.frames(1)));
    EXPECT_TRUE(log.containsSubstring("inactive"));
}

namespace {
// A sequence that starts another one which hides the owner while the first
// is still running inside startSequence.
class Nester : public ComponentT<Nester> {
public:
    bool innerRan = false;
    // Set once the nested start has returned and cleared if the wait after it ever completes. It
    // therefore has to stay true for the whole test.
    bool outerResumed = false;
    Sequence inner() {
        innerRan = true;
        // Runs while outer() is still on the call stack inside its own startSequence, so the world
        // cannot simply destroy the outer sequence here.
        gameObject().setActive(false);
        co_return;
    }
    Sequence outer() {
        // A sequence runs up to its first wait inside startSequence, so inner() has finished and
        // the object is hidden when this call returns.
        startSequence(inner());
        outerResumed = true;  // still running: it ends at its next wait
        co_await nextFrame();
        outerResumed = false;
    }
};
}  // namespace

TEST(WorldSequences, NestedStartThatDeactivatesTheOwnerEndsBoth) {
    TestWorld t;
    auto& o = t.world.createObject("o");
    auto& n = o.addComponent<Nester>();
    t.world.flushPending();
    SequenceHandle h = n.startSequence(n.outer());
    EXPECT_TRUE(n.innerRan);
    EXPECT_TRUE(n.outerResumed);
    // Although the handle was returned after the object was hidden, it must not name a live
    // sequence.
    EXPECT_FALSE(t.world.sequenceRunning(h.id));
    // Showing the object again gives a wrongly kept sequence its chance to resume, which would
    // clear outerResumed.
    o.setActive(true);
    t.frames(3);
    EXPECT_TRUE(n.outerResumed) << "the outer sequence never resumed after its object was hidden";
}

TEST(WorldSequences, InvokeRespectsGameTime) {
    TestWorld t;
    auto& o = t.world.createObject("o");
    auto& s = o.addComponent<Stepper>();
    t.world.flushPending();
    int calls = 0;
    s.invoke([&] { ++calls; }, 1.0f);
    t.frames(59);
    EXPECT_EQ(calls, 0);
    t.frames(1);
    EXPECT_EQ(calls, 1);
    // A further 100 frames would reveal a call that repeats each second.
    t.frames(100);
    EXPECT_EQ(calls, 1);
}

TEST(WorldDestroy, DelayedDestroyTakesEffectAtFrameEnd) {
    TestWorld t;
    auto& o = t.world.createObject("doomed");
    t.recorder(o, "d");
    t.frames(1);
    // The delay of 0.5 s is 30 frames, so after 29 the object can still be found and the 30th
    // removes it.
    t.world.destroy(o, 0.5f);
    t.frames(29);
    EXPECT_NE(t.world.find("doomed"), nullptr);
    t.journal.lines.clear();
    t.frames(1);
    EXPECT_EQ(t.world.find("doomed"), nullptr);
    // It still got its last update of the frame, then disable and destroy.
    std::vector<std::string> expected = {"d.update", "d.late", "d.disable", "d.destroy"};
    EXPECT_EQ(t.journal.lines, expected);
}

TEST(WorldScenes, LoadReplacesAllButSurvivors) {
    TestWorld t;
    int builds = 0;
    t.world.registerScene(0, "first", [&](World& w) {
        // Marked to survive loads, unlike the scenery, whose child shows that a whole subtree goes
        // with its root.
        w.createObject("keeper").dontDestroyOnLoad();
        w.createObject("scenery").createChild("leaf");
        ++builds;
    });
    t.world.registerScene(1, "second", [&](World& w) {
        w.createObject("fresh");
        ++builds;
    });
    t.world.loadScene(0);
    t.frames(1);
    t.world.step(1.0f / 60);
    // A load asked for inside a frame happens at its end.
    auto& o = t.world.createObject("asker");
    auto& s = o.addComponent<Stepper>();
    (void)s;
    t.world.flushPending();
    t.world.loadScene("second");  // outside a frame: at once
    // No frame has been stepped since the request, so the second build ran inside loadScene.
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(t.world.activeSceneIndex(), 1);
    EXPECT_EQ(t.world.activeSceneName(), "second");
    EXPECT_NE(t.world.find("keeper"), nullptr);
    EXPECT_NE(t.world.find("fresh"), nullptr);
    EXPECT_EQ(t.world.find("scenery"), nullptr);
    EXPECT_EQ(t.world.find("leaf"), nullptr);
    // Objects made outside a scene's build function are replaced as well, unless marked to
    // survive.
    EXPECT_EQ(t.world.find("asker"), nullptr);
}

namespace {
class Loader : public ComponentT<Loader> {
public:
    int target = 1;
    // Asks for a load on every update. The chain ends because the scene with index 1 creates no
    // Loader.
    void update() override { world().loadScene(target); }
};
}  // namespace

TEST(WorldScenes, LoadRequestedInFrameHappensAtItsEnd) {
    TestWorld t;
    t.world.registerScene(0, "a", [&](World& w) { w.createObject("a").addComponent<Loader>(); });
    t.world.registerScene(1, "b", [&](World& w) { w.createObject("b"); });
    t.world.loadScene(0);
    t.world.step(1.0f / 60);
    EXPECT_EQ(t.world.activeSceneIndex(), 1);
    EXPECT_NE(t.world.find("b"), nullptr);
    // Exactly zero, not one frame's length: the new scene is loaded after this frame's time was
    // added, and its clock has not advanced since.
    EXPECT_EQ(t.world.time().timeSinceLevelLoad, 0.0);
}

namespace {
class Owner : public ComponentT<Owner> {
public:
    GameObject* part = nullptr;        // inside the template
    GameObject* outside = nullptr;     // outside it
    std::vector<GameObject*> bodies;   // inside
    int value = 0;
    // Fields are copied as they stand, so a copy's pointers first aim into the template. Remapping
    // swaps those that point inside it for their counterparts in the copy and leaves others alone.
    // A component with a GameObject pointer left out here would keep referring to the template.
    void remapReferences(const RefMap& m) override {
        m.remap(part);
        m.remap(outside);
        m.remap(bodies);
    }
};
}  // namespace

TEST(WorldTemplates, CopyCarriesFieldsAndInnerReferences) {
    TestWorld t;
    auto& world = t.world;
    auto& elsewhere = world.createObject("elsewhere");
    auto& tpl = world.createTemplate("truck");
    auto& body = tpl.createChild("body");
    auto& owner = tpl.addComponent<Owner>();
    owner.part = &body;
    owner.outside = &elsewhere;
    owner.bodies = {&body};
    owner.value = 7;
    // The journal pointer and id are ordinary fields too, so copies log to the same journal under
    // the same id.
    t.recorder(tpl, "tpl");
    t.frames(2);
    EXPECT_TRUE(t.journal.lines.empty()) << "templates never run";

    auto& copy = world.instantiate(tpl, Vec3{1, 2, 3}, Quat::identity());
    auto* o = copy.getComponent<Owner>();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->value, 7);
    ASSERT_EQ(copy.transform().children().size(), 1u);
    GameObject* copiedBody = &copy.transform().children()[0]->gameObject();
    // The copy's pointer must lead to its own body, not the template's, and the list entry
    // likewise.
    EXPECT_EQ(o->part, copiedBody);
    EXPECT_EQ(o->bodies[0], copiedBody);
    EXPECT_EQ(o->outside, &elsewhere);
    EXPECT_TRUE(copy.activeInHierarchy());
    EXPECT_EQ(copy.transform().position(), (Vec3{1, 2, 3}));
    // No frame has run since instantiate, so awake came from that call; the template itself
    // contributes nothing to the count.
    EXPECT_EQ(t.journal.count("tpl.awake"), 1);
    world.instantiate(tpl);
    EXPECT_EQ(t.journal.count("tpl.awake"), 2);
}

TEST(WorldFind, ByTagNameAndType) {
    TestWorld t;
    auto& a = t.world.createObject("a");
    a.setTag("Player");
    auto& b = t.world.createObject("b");
    b.setTag("Player");
    b.addComponent<Stepper>();
    t.world.flushPending();
    // Both objects carry the tag, and the one created first is returned.
    EXPECT_EQ(t.world.findWithTag("Player"), &a);
    std::vector<GameObject*> all;
    t.world.findAllWithTag("Player", all);
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(t.world.findObjectOfType<Stepper>(), b.getComponent<Stepper>());
    b.setActive(false);
    // Inactive objects are skipped unless the caller passes true.
    EXPECT_EQ(t.world.findObjectOfType<Stepper>(), nullptr);
    EXPECT_NE(t.world.findObjectOfType<Stepper>(true), nullptr);
}

// The preference writes of a frame reach the store's file together at the
// frame's end: on disk before the next frame begins.
struct PrefsWriter : eng::ComponentT<PrefsWriter> {
    // Starts at -1 so that a component that never ran differs from one that read a missing key as
    // 0.
    int seen = -1;
    std::string file;
    void update() override {
        // Opens a second store on the same file, which sees committed data and not the writes
        // still pending in the world's store.
        seen = eng::Prefs(file).getInt("Frames");  // what a crash now would leave
        for (int k = 0; k < 100; ++k) world().prefs().setInt("Key" + std::to_string(k), k);
        // Reads through the world's own store. The count goes from 0 to 1 in the first frame, and
        // the second frame finds that 1 on disk.
        world().prefs().setInt("Frames", world().prefs().getInt("Frames") + 1);
    }
};

TEST(WorldPrefs, AFramesWritesAreCommittedWhenItEnds) {
    // The process id keeps test runs in parallel from sharing a file.
    const std::string file = ::testing::TempDir() + "/world-prefs-" + std::to_string(::getpid()) + ".sqlite";
    {
        // Declared before the world so that it outlives it; both are gone at the end of this
        // block, before the files are removed.
        eng::Prefs prefs(file);
        eng::World world;
        world.setPrefs(&prefs);
        auto& writer = world.createObject("Writer").addComponent<PrefsWriter>();
        writer.file = file;
        world.step(1.0f / 60);
        world.step(1.0f / 60);
        EXPECT_EQ(writer.seen, 1) << "the first frame's writes were on disk when the second began";
        EXPECT_EQ(prefs.pendingWrites(), 0u);
        // Each frame sets 101 keys, so two commits for 202 writes show that they are grouped.
        EXPECT_EQ(prefs.commits(), 2) << "one transaction a frame, not one a key";
    }
    // SQLite can leave a write-ahead log and a shared-memory file beside the database, so those
    // are removed too.
    for (const char* end : {"", "-wal", "-shm"}) std::remove((file + end).c_str());
}
