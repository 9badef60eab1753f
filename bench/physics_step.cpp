// Cost of one physics step (0.02 s, the game's fixed step) with two trucks,
// each a chassis on four wheel bodies turned by motorised hinges, driving on
// a 1.2 km hilly triangle-mesh track, held in the side-view plane. Once
// through the engine's physics layer (a World stepping its PhysicsWorld),
// once on Bullet directly, interleaved: the same shapes (48-facet prism
// tyres), materials combined the same way (tyre 1.0 on track and chassis
// 0.6: 0.8), the engine's solver settings (20 iterations, split impulse and
// its threshold), the same bodies, 6-dof hinges, motors and 4 substeps, so
// the layer's overhead shows.
// Checked: both chassis travel within 2 % of each other over a 30 s lap
// (else exit 3).
// Judged by (last line): layer cost per step / Bullet-alone cost per step.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/EngineTrucks.h"
#include "bench/RawBulletWorld.h"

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

constexpr float kTrackLength = 1200;  // m
constexpr float kTrackWidth = 12;     // m
constexpr float kSegment = 0.5f;      // m between cross sections
constexpr float kStep = 0.02f;        // s
constexpr int kSubsteps = 4;
constexpr int kIterations = 20;
constexpr float kWheelRadius = 0.6f;
constexpr float kTargetSpeed = 1000;  // deg/s
constexpr float kTorque = 1100;       // N*m
constexpr float kTyreFriction = 1.0f;
constexpr float kFriction = 0.6f;     // the track and the chassis (the engine's default material)
constexpr int kLapSteps = 1500;       // steps (30 s, about 300 m) before the trucks are put back at the start

float trackHeight(float z) { return 3.0f * std::sin(z / 40.0f) + 1.0f * std::sin(z / 11.0f); }

void trackMesh(std::vector<float>& xyz, std::vector<int>& idx) {
    int n = static_cast<int>(kTrackLength / kSegment);
    for (int i = 0; i <= n; ++i) {
        float z = static_cast<float>(i) * kSegment;
        float y = trackHeight(z);
        for (float x : {-kTrackWidth / 2, kTrackWidth / 2}) xyz.insert(xyz.end(), {x, y, z});
    }
    for (int i = 0; i < n; ++i) {
        int a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        idx.insert(idx.end(), {a, c, b, b, c, d});
    }
}

const float kCorners[4][3] = {{-1.3f, -0.4f, 1.5f}, {1.3f, -0.4f, 1.5f}, {-1.3f, -0.4f, -1.5f}, {1.3f, -0.4f, -1.5f}};

// ---------------------------------------------------------------- through the layer

struct LayerScene {
    eng::Prefs prefs;
    eng::Application app{"/tmp/truckduel-bench", "bench.physics"};
    eng::World world;
    std::vector<eng::RigidBody*> chassis;
    std::vector<eng::RigidBody*> all;
    std::vector<eng::HingeJoint*> motors;
    std::vector<eng::Vec3> starts;

    LayerScene() {
        world.setPrefs(&prefs);
        world.setApp(&app);
        auto& physics = world.emplaceSystem<eng::PhysicsWorld>();
        physics.setSubsteps(kSubsteps);
        physics.setSolverIterations(kIterations);
        std::vector<float> xyz;
        std::vector<int> idx;
        trackMesh(xyz, idx);
        std::vector<eng::Vec3> v;
        for (size_t i = 0; i < xyz.size(); i += 3) v.push_back({xyz[i], xyz[i + 1], xyz[i + 2]});
        std::vector<uint32_t> tri(idx.begin(), idx.end());
        auto& track = world.createObject("Track").addComponent<eng::MeshCollider>();
        track.setMesh(std::move(v), std::move(tri));
        track.setMaterial({kFriction, 0});
        for (int k = 0; k < 2; ++k) addTruck({k == 0 ? -3.0f : 3.0f, trackHeight(5) + 1.3f, 5});
        world.flushPending();
    }

    void addTruck(const eng::Vec3& pos) {
        eng::GameObject& root = world.createObject("Truck", pos);
        auto& box = root.createChild("Body Collider", {0, 0.2f, 0}).addComponent<eng::BoxCollider>();
        box.setSize({2.0f, 0.8f, 4.0f});
        box.setMaterial({kFriction, 0});
        auto& rb = root.addComponent<eng::RigidBody>();
        rb.setMass(1200);
        // Held in the side-view plane as the race holds its trucks.
        using RC = eng::RigidbodyConstraints;
        rb.setConstraints(RC::FreezePositionX | RC::FreezeRotationY | RC::FreezeRotationZ);
        chassis.push_back(&rb);
        all.push_back(&rb);
        starts.push_back(pos);
        for (auto& c : kCorners) {
            eng::GameObject& w = root.createChild("Wheel", {c[0], c[1], c[2]});
            auto& cyl = w.addComponent<eng::CylinderCollider>();
            cyl.setDirection(0);
            cyl.setRadius(kWheelRadius);
            cyl.setHeight(0.5f);
            cyl.setMaterial({kTyreFriction, 0});
            auto& wrb = w.addComponent<eng::RigidBody>();
            wrb.setMass(40);
            all.push_back(&wrb);
            auto& h = w.addComponent<eng::HingeJoint>();
            h.setAxis({1, 0, 0});
            h.setConnectedBody(&rb);
            h.setUseMotor(true);
            motors.push_back(&h);
        }
    }

    void step() {
        for (eng::HingeJoint* h : motors) {  // as the truck controller does every step
            eng::JointMotor m = h->motor();
            m.targetVelocity = kTargetSpeed;
            m.force = kTorque;
            h->setMotor(m);
        }
        world.step(kStep);
    }

    // Back to the start; the wheels, children of the chassis, come along.
    void reset() { resetTrucks(chassis, starts, all, kCorners); }
};

// Steps the scene, putting the trucks back at the start (untimed) every lap.
template <class Scene>
void runLaps(benchmark::State& state, Scene& scene) {
    int n = 0;
    for (auto _ : state) {
        if (++n % kLapSteps == 0) {
            state.PauseTiming();
            scene.reset();
            state.ResumeTiming();
        }
        scene.step();
    }
}

void BM_LayerStep(benchmark::State& state) {
    LayerScene scene;
    runLaps(state, scene);
}
BENCHMARK(BM_LayerStep)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(7);

// ---------------------------------------------------------------- Bullet alone

struct RawScene : RawBulletWorld {
    btBoxShape bodyBox{btVector3(1.0f, 0.4f, 2.0f)};
    btConvexHullShape wheelShape;  // the same 48-facet prism the layer's cylinder collider builds
    btCylinderShapeX wheelMass{btVector3(0.25f, kWheelRadius, kWheelRadius)};  // and its cylinder's inertia
    std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint>> hinges;
    std::vector<btRigidBody*> chassis;

    RawScene() : RawBulletWorld(engineSolverInfo(kIterations), btVector3(0, -9.81f, 0)) {
        const int sides = 48;
        const float margin = 0.02f, half = 0.25f - margin;
        const float ring = (kWheelRadius - margin) * 2.0f / (1.0f + std::cos(SIMD_PI / sides));
        for (int i = 0; i < sides; ++i) {
            float a = 2 * SIMD_PI * (static_cast<float>(i) + 0.5f) / sides;
            for (float e : {-half, half}) wheelShape.addPoint(btVector3(e, ring * std::cos(a), ring * std::sin(a)), false);
        }
        wheelShape.recalcLocalAabb();
        wheelShape.setMargin(margin);
        trackMesh(xyz, idx);
        addTrack(kFriction);
        for (int k = 0; k < 2; ++k) addTruck(btVector3(k == 0 ? -3.0f : 3.0f, trackHeight(5) + 1.3f, 5));
        dragLikeTheEngine(kStep / kSubsteps);
    }

    // The chassis' centre of mass is its box's centre, 0.2 m above the truck's origin.
    void addTruck(const btVector3& pos) {
        const btVector3 com(0, 0.2f, 0);
        btRigidBody* c = addBody(1200, &bodyBox, btTransform(btQuaternion::getIdentity(), pos + com), kFriction);
        c->setLinearFactor(btVector3(0, 1, 1));  // held in the side-view plane
        c->setAngularFactor(btVector3(1, 0, 0));
        chassis.push_back(c);
        for (auto& k : kCorners) {
            btVector3 off(k[0], k[1], k[2]);
            btRigidBody* w = addBody(40, &wheelShape, btTransform(btQuaternion::getIdentity(), pos + off), kTyreFriction,
                                     &wheelMass);
            btTransform fa(btQuaternion::getIdentity(), off - com), fb = btTransform::getIdentity();
            auto h = std::make_unique<btGeneric6DofSpring2Constraint>(*c, *w, fa, fb, RO_XYZ);
            for (int i = 0; i < 3; ++i) h->setLimit(i, 0, 0);
            h->setLimit(3, 1, -1);
            h->setLimit(4, 0, 0);
            h->setLimit(5, 0, 0);
            h->enableMotor(3, true);
            world.addConstraint(h.get(), true);
            hinges.push_back(std::move(h));
        }
    }

    void step() {
        const float h = kStep / kSubsteps;
        for (auto& c : hinges) {
            c->setTargetVelocity(3, -kTargetSpeed * SIMD_RADS_PER_DEG);
            c->setMaxMotorForce(3, kTorque);
        }
        for (int i = 0; i < kSubsteps; ++i) world.stepSimulation(h, 0, h);
    }

};

void BM_RawBulletStep(benchmark::State& state) {
    RawScene scene;
    runLaps(state, scene);
}
BENCHMARK(BM_RawBulletStep)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(7);

}  // namespace

// Where the first chassis is (m along the track) after one 30 s lap from the start.
template <class Scene, class Z>
double lapTravel(Z z) {
    Scene scene;
    const double z0 = z(scene);
    for (int i = 0; i < kLapSteps - 1; ++i) scene.step();
    return z(scene) - z0;
}

int main(int argc, char** argv) {
    bench::RatioReporter r;
    if (!bench::runAll(argc, argv, r)) return 1;
    double layer = r.medianUs("BM_LayerStep"), raw = r.medianUs("BM_RawBulletStep");
    const double layerTravel = lapTravel<LayerScene>([](LayerScene& s) { return s.chassis[0]->position().z; });
    const double rawTravel =
        lapTravel<RawScene>([](RawScene& s) { return s.chassis[0]->getWorldTransform().getOrigin().z(); });
    const bool same = bench::sameEnd("chassis travel in a 30 s lap", "m", layerTravel, rawTravel, 2);
    std::printf("layer %.1f us/step, bullet alone %.1f us/step (same scene)\n", layer, raw);
    std::printf("physics layer ratio (layer / bullet alone, like for like): %.2f\n", bench::ratio(layer, raw));
    return same ? 0 : bench::failedChecks();
}
