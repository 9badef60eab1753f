// A full-screen overlay's hold on the World: systems run, the game does not.
#include <gtest/gtest.h>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/World.h"

using namespace eng;

namespace {
// Checks what an overlay hold stops and what it leaves running, and when a requested scene load
// takes effect. This system counts frames, while a component counts updates, fixed updates, a
// delayed call and a coroutine; comparing the two across held steps shows which side moved. Holds
// are counted, so the world resumes only after matching releases.
struct Counter : System {
    int frames = 0;
    void frameBegin(World&) override { ++frames; }
};

class Busy : public ComponentT<Busy> {
public:
    int updates = 0, fixed = 0, invoked = 0;
    bool sequenceDone = false;
    void start() override {
        // The delayed call and the sequence both wait 0.5 s of game time, so either one firing
        // during the hold would show that game time had leaked through.
        invoke([this] { ++invoked; }, 0.5f);
        startSequence(wait());
    }
    void update() override { ++updates; }
    void fixedUpdate() override { ++fixed; }
    Sequence wait() {
        co_await waitSeconds(0.5);
        sequenceDone = true;
    }
};
}  // namespace

TEST(OverlayHold, SystemsRunButNoGameHookTimerOrGameTimeMoves) {
    World world;
    auto& counter = world.emplaceSystem<Counter>();
    auto& busy = world.createObject("Busy").addComponent<Busy>();
    world.step(0.1f);
    // The baseline is taken after one normal step, so start() has already armed both timers.
    const int updates = busy.updates, fixed = busy.fixed;
    world.holdForOverlay();
    world.holdForOverlay();  // holds nest
    for (int i = 0; i < 20; ++i) world.step(0.1f);
    EXPECT_EQ(counter.frames, 21);
    EXPECT_EQ(busy.updates, updates);
    EXPECT_EQ(busy.fixed, fixed);
    EXPECT_EQ(busy.invoked, 0);
    EXPECT_FALSE(busy.sequenceDone);
    EXPECT_NEAR(world.time().time, 0.1, 1e-6);
    // Unscaled time covers the 21 steps of 0.1 s, while game time stays at the 0.1 s from before
    // the hold. The time scale remains 1, so the hold does not work by changing it.
    EXPECT_NEAR(world.time().unscaledTime, 2.1, 1e-4);
    EXPECT_FLOAT_EQ(world.time().timeScale, 1);
    world.releaseOverlayHold();
    world.step(0.1f);
    // One of two holds is released, so the world is still held during this step.
    EXPECT_TRUE(world.heldByOverlay());
    world.releaseOverlayHold();
    world.releaseOverlayHold();  // one too many: no effect
    // Six steps give 0.6 s of game time, enough to pass the 0.5 s waits.
    for (int i = 0; i < 6; ++i) world.step(0.1f);
    EXPECT_GT(busy.updates, updates);
    EXPECT_EQ(busy.invoked, 1);
    EXPECT_TRUE(busy.sequenceDone);
}

TEST(OverlayHold, ASceneLoadAskedForInAFrameIsPendingUntilItsEnd) {
    World world;
    world.registerScene(0, "A", [](World& w) { w.createObject("a"); });
    world.registerScene(1, "B", [](World& w) { w.createObject("b"); });
    world.loadScene(0);
    // Outside a frame the load finishes within the call, so nothing is left pending.
    EXPECT_FALSE(world.sceneLoadPending());
    struct Asker : ComponentT<Asker> {
        bool seen = false;
        void update() override {
            world().loadScene(1);
            seen = world().sceneLoadPending();
        }
    };
    GameObject& o = world.createObject("asker");
    // The object must outlive the change to scene B, because its component is read after the step.
    o.dontDestroyOnLoad();
    auto& asker = o.addComponent<Asker>();
    world.step(0.1f);
    EXPECT_TRUE(asker.seen);
    EXPECT_FALSE(world.sceneLoadPending());
    EXPECT_EQ(world.activeSceneIndex(), 1);
}
