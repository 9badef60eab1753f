// The bike park headless: one 0.02 s frame is exactly one physics step of the
// bike (its fixedUpdate and the physics world) plus the bike's frame work
// (camera, dashboard, rider animation and limb goals). Two cases: the rider
// on the bike at full throttle down the long side of the park, and the rider
// thrown off, tumbling as a ragdoll of 11 jointed bodies. Reports
// microseconds per step and heap allocations per steady step (goal: none).
#include <benchmark/benchmark.h>

#include "engine/app/HeadlessWorld.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "game/content/GameContent.h"
#include "game/scenes/GameScenes.h"
#include "game/vehicles/bike/BikeAnimationMivo.h"
#include "game/vehicles/bike/BikeControlMivo.h"
#define FRAME_ALLOCATIONS_OPERATORS
#include "tests/support/FrameAllocations.h"

namespace {

constexpr float kStep = 0.02f;  // s, one frame = one physics step

struct Park {
    GameContent content = loadGameContent(TRUCKDUEL_CONTENT_DIR);
    eng::HeadlessWorld h{3};
    td::BikeControlMivo* bike = nullptr;
    td::BikeAnimationMivo* rider = nullptr;

    // The bike heads down the park's long clear lane at full throttle.
    Park() {
        registerGameScenes(h.world, content);
        h.world.loadScene(3);
        h.world.step(kStep);
        eng::GameObject* o = h.world.find("Bike");
        bike = o->getComponent<td::BikeControlMivo>();
        rider = o->getComponent<td::BikeAnimationMivo>();
        bike->body()->setPosition({-27, 0.62f, 110});
        bike->body()->setRotation(eng::Quat::euler(0, 180, 0));
        h.world.get<eng::Input>().setKey(eng::Key::Up, true);
        for (int i = 0; i < 150; ++i) h.world.step(kStep);  // 3 s: rolling in the upper gears
    }
    // A crate right in front of the bike: the rider is thrown off.
    void crash() {
        for (int i = 0; i < 500 && bike->speed < 60; ++i) h.world.step(kStep);
        eng::Transform& t = bike->transform();
        eng::GameObject& crate = h.world.createObject("BenchCrate", t.position() + t.forward() * 2.6f);
        crate.transform().setRotation(t.rotation());
        crate.addComponent<eng::BoxCollider>().setSize({3, 3, 0.5f});
        for (int i = 0; i < 10 && !bike->crash; ++i) h.world.step(kStep);
        h.world.destroy(crate);
        for (int i = 0; i < 75; ++i) h.world.step(kStep);  // the first tumble, 1.5 s
    }
};

void report(benchmark::State& state, long allocs, uint64_t steps) {
    state.counters["allocs_per_step"] = benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(steps));
    state.counters["us_per_step"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BikeParkStepRiding(benchmark::State& state) {
    Park park;
    uint64_t steps = 0;
    frame_alloc::Scope scope;
    for (auto _ : state) {
        park.h.world.step(kStep);
        ++steps;
    }
    report(state, scope.allocations(), steps);
    state.counters["speed"] = park.bike->speed;
    state.counters["crashed"] = park.bike->crash ? 1 : 0;
}
// 4 s of riding: about 150 m, clear of walls.
BENCHMARK(BM_BikeParkStepRiding)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_BikeParkStepRagdoll(benchmark::State& state) {
    Park park;
    park.crash();
    uint64_t steps = 0;
    frame_alloc::Scope scope;
    for (auto _ : state) {
        park.h.world.step(kStep);
        ++steps;
    }
    report(state, scope.allocations(), steps);
    state.counters["fallen"] = park.rider->fallen() ? 1 : 0;
    state.counters["crashed"] = park.bike->crash ? 1 : 0;
}
// 2 s of the ragdoll (the rest time is 5 s): the rider lies and rolls out.
BENCHMARK(BM_BikeParkStepRagdoll)->Unit(benchmark::kMicrosecond)->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
