// The whole race scene headless: both trucks driving, all per-frame work, no
// rendering. Reports CPU microseconds per 60 fps frame, the same scene's
// physics step alone (the floor the game's overhead is compared with), and
// heap allocations per frame once the race is under way (goal: none).
#include <benchmark/benchmark.h>

#include "engine/app/HeadlessWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/content/GameContent.h"
#include "game/race/AutoPilot.h"
#include "game/race/GameControllerScript.h"
#include "game/scenes/GameScenes.h"
#define FRAME_ALLOCATIONS_OPERATORS
#include "tests/support/FrameAllocations.h"


namespace {

constexpr float kFrame = 1.0f / 60;

// A race on level 0 past its reveal and countdown, the player at full throttle.
struct RunningRace {
    GameContent content = loadGameContent(TRUCKDUEL_CONTENT_DIR);
    eng::HeadlessWorld h{7};
    RunningRace() {
        registerGameScenes(h.world, content);
        h.world.loadScene(2);
        if (auto* gcs = h.world.findObjectOfType<GameControllerScript>()) gcs->gameObject().addComponent<AutoPilot>();
        h.runSeconds(6.0);  // reveal 3.5 s + countdown 1.3 s, then a little racing
    }
};

void BM_RaceFrame(benchmark::State& state) {
    RunningRace race;
    uint64_t frames = 0;
    frame_alloc::Scope scope;
    for (auto _ : state) {
        race.h.world.step(kFrame);
        ++frames;
    }
    long allocs = scope.allocations();
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocs) / frames);
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// 10 s of racing: both trucks on the track the whole time (level 0 takes about 20 s).
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_RacePhysicsStepOnly(benchmark::State& state) {
    RunningRace race;
    auto& physics = race.h.world.get<eng::PhysicsWorld>();
    for (auto _ : state) physics.fixedStep(race.h.world, race.h.world.time().fixedDeltaTime);
    // At 60 frames per second a frame holds 0.833 steps of 0.02 s.
    state.counters["us_per_frame_at_60fps"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * (60.0 * 0.02),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RacePhysicsStepOnly)->Unit(benchmark::kMicrosecond)->Iterations(500);

// The same race with the ghost of an earlier win of the level playing
// beside the player (recording the new run at the same time).
void BM_RaceFrameWithGhost(benchmark::State& state) {
    GameContent content = loadGameContent(TRUCKDUEL_CONTENT_DIR);
    eng::HeadlessWorld h{7};
    registerGameScenes(h.world, content);
    auto race = [&] {
        h.world.loadScene(2);
        h.run(1);
        GameControllerScript::gcs->gameObject().addComponent<AutoPilot>();
    };
    race();
    for (int i = 0; i < 60 * 90 && !GameControllerScript::gcs->levelClearUI->activeInHierarchy(); ++i) h.run(1);
    race();
    h.runSeconds(6.0);
    const bool ghostPlaying = h.world.find("GhostTruck") != nullptr;
    uint64_t frames = 0;
    frame_alloc::Scope scope;
    for (auto _ : state) {
        h.world.step(kFrame);
        ++frames;
    }
    long allocs = scope.allocations();
    state.counters["ghost_playing"] = ghostPlaying ? 1 : 0;
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocs) / frames);
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RaceFrameWithGhost)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
