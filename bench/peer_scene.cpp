// The peer scene (bench/PeerScene.h) on the game's engine against the same
// scene on plain Bullet, interleaved in one run: the same shapes (ball tyres
// with the cylinder's inertia and the same rolling resistance), friction
// combined the same way, the engine's solver settings (iterations, split
// impulse threshold), bodies, hinges, motors and step. The engine builds it
// as the game builds its trucks and tracks.
// Checked: both trucks' travel in 30 s within 5 % of the plain side's
// (else the run fails, exit 3). Our ball tyres against Bullet's cylinders
// are a modelling choice, printed on a line of their own.
// Judged by (last line): engine cost per step / plain Bullet cost per step,
// like for like (goal <= 1.10).
#include <cmath>
#include <cstdio>
#include <string>

#include "bench/BenchRatio.h"
#include "bench/EngineTrucks.h"
#include "bench/PeerScene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CylinderCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/RigidBody.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace {

using namespace peer;

struct EngineScene {
    eng::Prefs prefs;
    eng::Application app{"/tmp/truckduel-bench", "bench.peer"};
    eng::World world;
    std::vector<eng::RigidBody*> chassis;
    std::vector<eng::RigidBody*> all;
    std::vector<eng::HingeJoint*> motors;
    std::vector<float> motorSpeeds;
    std::vector<eng::Vec3> starts;

    EngineScene() {
        world.setPrefs(&prefs);
        world.setApp(&app);
        auto& physics = world.emplaceSystem<eng::PhysicsWorld>();
        physics.setSubsteps(1);
        physics.setSolverIterations(kIterations);
        std::vector<eng::Vec3> v;
        std::vector<uint32_t> tri;
        for (int i = 0; i <= kSegments; ++i) {
            float x = static_cast<float>(i) * segmentLength(), y = trackHeight(x);
            v.push_back({x, y, -kTrackWidth / 2});
            v.push_back({x, y, kTrackWidth / 2});
        }
        for (uint32_t i = 0; i < static_cast<uint32_t>(kSegments); ++i) {
            uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
            tri.insert(tri.end(), {a, b, c, c, b, d});
        }
        auto& track = world.createObject("Track").addComponent<eng::MeshCollider>();
        track.setMesh(std::move(v), std::move(tri));
        track.setMaterial({kFriction, 0});
        for (int k = 0; k < 2; ++k) addTruck({kStartX, startHeight(), kLanes[k]}, kSpeeds[k]);
        world.flushPending();
    }

    void addTruck(const eng::Vec3& pos, float speed) {
        using RC = eng::RigidbodyConstraints;
        eng::GameObject& root = world.createObject("Truck", pos);
        auto& box = root.addComponent<eng::BoxCollider>();
        box.setSize({2 * kChassisHalf[0], 2 * kChassisHalf[1], 2 * kChassisHalf[2]});
        box.setMaterial({kFriction, 0});
        auto& rb = root.addComponent<eng::RigidBody>();
        rb.setMass(kChassisMass);
        rb.setConstraints(RC::FreezePositionZ | RC::FreezeRotationX | RC::FreezeRotationY);
        chassis.push_back(&rb);
        all.push_back(&rb);
        starts.push_back(pos);
        for (auto& c : kCorners) {
            eng::GameObject& w = root.createChild("Wheel", {c[0], c[1], c[2]});
            auto& cyl = w.addComponent<eng::CylinderCollider>();
            cyl.setDirection(2);
            cyl.setRadius(kWheelRadius);
            cyl.setHeight(2 * kWheelHalfWidth);
            // Balls with a tyre's rolling resistance (so a parked truck stays parked).
            cyl.setMaterial({kFriction, 0, kRollingFriction});
            cyl.setRoundContact(true);
            auto& wrb = w.addComponent<eng::RigidBody>();
            wrb.setMass(kWheelMass);
            all.push_back(&wrb);
            auto& h = w.addComponent<eng::HingeJoint>();
            h.setAxis({0, 0, -1});  // positive: rolling towards +x
            h.setConnectedBody(&rb);
            h.setUseMotor(true);
            h.setMotor({speed, kMotorImpulse / kStep, false});
            motors.push_back(&h);
        }
    }

    void step() { world.step(kStep); }
    float travelled(int truck) const { return chassis[static_cast<size_t>(truck)]->position().x - kStartX; }

    // Back to the start; the wheels, children of the chassis, come along.
    void reset() { resetTrucks(chassis, starts, all, kCorners); }
};

// Steps the scene, putting the trucks back at the start (untimed) every 30 s,
// and reports how far each truck got in its first 30 s.
template <class Scene>
void runLaps(benchmark::State& state) {
    Scene scene;
    int n = 0;
    for (auto _ : state) {
        scene.step();
        if (++n == kTravelSteps) {
            state.PauseTiming();
            state.counters["travel0"] = scene.travelled(0);
            state.counters["travel1"] = scene.travelled(1);
            scene.reset();
            state.ResumeTiming();
        }
    }
}

struct PlainBalls : PlainPeerScene {
    PlainBalls() : PlainPeerScene(Tyres::Balls) {}
};
struct PlainCylinders : PlainPeerScene {
    PlainCylinders() : PlainPeerScene(Tyres::Cylinders) {}
};

void BM_EngineStep(benchmark::State& state) { runLaps<EngineScene>(state); }
void BM_PlainBulletStep(benchmark::State& state) { runLaps<PlainBalls>(state); }
void BM_PlainBulletCylinderStep(benchmark::State& state) { runLaps<PlainCylinders>(state); }
BENCHMARK(BM_EngineStep)->Unit(benchmark::kMicrosecond)->Iterations(3000)->Repetitions(7);
BENCHMARK(BM_PlainBulletStep)->Unit(benchmark::kMicrosecond)->Iterations(3000)->Repetitions(7);
BENCHMARK(BM_PlainBulletCylinderStep)->Unit(benchmark::kMicrosecond)->Iterations(3000)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
    bench::RatioReporter r;
    if (!bench::runAll(argc, argv, r)) return 1;
    double e = r.medianUs("BM_EngineStep"), p = r.medianUs("BM_PlainBulletStep");
    double cyl = r.medianUs("BM_PlainBulletCylinderStep");
    bool same = true;
    for (int k = 0; k < 2; ++k) {
        std::string key = "travel" + std::to_string(k), what = "truck " + std::to_string(k) + " travel in 30 s";
        same &= bench::sameEnd(what.c_str(), "m", r.counter("BM_EngineStep", key), r.counter("BM_PlainBulletStep", key), 5);
    }
    std::printf("model choice: tyres touching as balls (the engine and the plain side above) instead of Bullet's "
                "cylinders: plain bullet %.1f us/step with balls, %.1f us/step with cylinders (%.2fx)\n",
                p, cyl, bench::ratio(p, cyl));
    std::printf("engine %.1f us/step, plain bullet %.1f us/step (same scene, ball tyres on both)\n", e, p);
    std::printf("peer scene ratio (engine / plain bullet, like for like): %.2f\n", bench::ratio(e, p));
    return same ? 0 : bench::failedChecks();
}
