// The whole race scene headless: both trucks driving, all per-frame work, no
// rendering. Reports CPU microseconds per 60 fps frame, the same scene's
// physics step alone, and heap allocations per frame once the race is under
// way (goal: none).
//
// Like for like, the race's physics runs against a plain-Bullet twin of the
// same race (bench/PlainTwin.h: its track, trucks, rig, triggers and
// settings copied from the running race), interleaved; both step from the
// same moment and the player's truck must travel alike in 5 s (else exit 3).
// The race rig against the simple peer truck (bench/PeerScene.h, ball tyres
// on plain Bullet) is the game's modelling choice and is printed apart, with
// the goal that the race costs at most 1.5x the peer scene per simulated
// second.
// Judged by (last line): race physics / its plain-Bullet twin, per simulated
// second.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/BenchRatio.h"
#include "bench/PeerScene.h"
#include "bench/PlainTwin.h"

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
BENCHMARK(BM_RacePhysicsStepOnly)->Unit(benchmark::kMicrosecond)->Iterations(500)->Repetitions(5);

void BM_RacePlainTwinStep(benchmark::State& state) {
    RunningRace race;
    PlainTwin twin(race.h.world.get<eng::PhysicsWorld>(), race.h.world.time().fixedDeltaTime);
    const float dt = race.h.world.time().fixedDeltaTime;
    for (auto _ : state) twin.step(dt);
}
BENCHMARK(BM_RacePlainTwinStep)->Unit(benchmark::kMicrosecond)->Iterations(500)->Repetitions(5);

void BM_PlainPeerStep(benchmark::State& state) {
    peer::PlainPeerScene scene;
    for (int i = 0; i < 300; ++i) scene.step();  // both trucks rolling, as the race is
    for (auto _ : state) scene.step();
}
BENCHMARK(BM_PlainPeerStep)->Unit(benchmark::kMicrosecond)->Iterations(500)->Repetitions(5);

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

// The player's truck's travel (m along the track) in 5 s of physics alone,
// from the same moment of the race: through the engine and on its twin.
void twinTravel(double& engine, double& plain) {
    RunningRace race;
    auto& physics = race.h.world.get<eng::PhysicsWorld>();
    const float dt = race.h.world.time().fixedDeltaTime;
    PlainTwin twin(physics, dt);
    btRigidBody* body = GameControllerScript::gcs->Playerrigidbody->bulletBody();
    const btCollisionObject* twinBody = twin.twinOf.at(body);
    const double e0 = body->getWorldTransform().getOrigin().x(), p0 = twinBody->getWorldTransform().getOrigin().x();
    for (int i = 0; i < 250; ++i) {
        physics.fixedStep(race.h.world, dt);
        twin.step(dt);
    }
    engine = body->getWorldTransform().getOrigin().x() - e0;
    plain = twinBody->getWorldTransform().getOrigin().x() - p0;
}

int main(int argc, char** argv) {
    bench::RatioReporter r;
    if (!bench::runAll(argc, argv, r)) return 1;
    // Each steps 0.02 s of game time per iteration: ms per simulated second.
    auto perSecond = [&](const char* name) { return r.medianUs(name) / 0.02 / 1000; };
    const double race = perSecond("BM_RacePhysicsStepOnly"), twin = perSecond("BM_RacePlainTwinStep"),
                 peerScene = perSecond("BM_PlainPeerStep");
    double engineTravel = 0, plainTravel = 0;
    twinTravel(engineTravel, plainTravel);
    const bool same = bench::sameEnd("player's truck travel in 5 s of physics", "m", engineTravel, plainTravel, 5, 0.5);
    std::printf("allocations per racing frame: %.3f\n", r.counter("BM_RaceFrame", "allocs_per_frame"));
    std::printf("model choice: the race's truck rig (13 bodies, 12 joints per truck) instead of the peer truck "
                "(5 bodies, 4 joints), both on plain bullet: race twin %.2f ms, peer scene %.2f ms per simulated "
                "second (%.2fx)\n", twin, peerScene, bench::ratio(twin, peerScene));
    std::printf("race physics against the peer scene (engine race / plain bullet peer scene, goal 1.5): %.2f\n",
                bench::ratio(race, peerScene));
    std::printf("physics per simulated second: race %.2f ms, its plain bullet twin %.2f ms\n", race, twin);
    std::printf("race physics ratio (engine / plain bullet twin of the same race, like for like): %.2f\n",
                bench::ratio(race, twin));
    return same ? 0 : bench::failedChecks();
}
