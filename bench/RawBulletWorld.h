// Bullet alone, as the benchmarks compare our physics layer with it: a
// world, a triangle-mesh track and rigid bodies that remember where they
// started, so that a lap can put them back.
//
// Like for like: built from the engine world's solver settings (iterations,
// split impulse and its threshold, ...), the plain side solves with the very
// same numbers, and combineLikeTheEngine() makes Bullet combine two
// materials the way the engine does (friction and bounciness averaged,
// rolling friction the larger of the two).
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

// The solver settings of an engine world stepping with `iterations`.
inline btContactSolverInfo engineSolverInfo(int iterations) {
    eng::PhysicsWorld pw;
    pw.setSolverIterations(iterations);
    return pw.bullet().dynamics().getSolverInfo();
}

struct RawBulletWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<float> xyz;  // track vertices: x, y, z each
    std::vector<int> idx;    // track triangles: three vertex indices each
    std::unique_ptr<btTriangleIndexVertexArray> meshData;
    std::unique_ptr<btBvhTriangleMeshShape> trackShape;
    std::unique_ptr<btCollisionObject> track;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btTransform> starts;  // one per body

    // The engine world's solver settings and gravity, copied.
    RawBulletWorld(const btContactSolverInfo& engineSolver, const btVector3& gravity) {
        world.setGravity(gravity);
        static_cast<btContactSolverInfoData&>(world.getSolverInfo()) = engineSolver;
        combineLikeTheEngine();
    }

    // Materials meet as in the engine's contact callback.
    static void combineLikeTheEngine() {
        gCalculateCombinedFrictionCallback = [](const btCollisionObject* a, const btCollisionObject* b) {
            return 0.5f * (a->getFriction() + b->getFriction());
        };
        gCalculateCombinedRestitutionCallback = [](const btCollisionObject* a, const btCollisionObject* b) {
            return 0.5f * (a->getRestitution() + b->getRestitution());
        };
        gCalculateCombinedRollingFrictionCallback = [](const btCollisionObject* a, const btCollisionObject* b) {
            return std::max(a->getRollingFriction(), b->getRollingFriction());
        };
    }

    // Adds the track made of xyz and idx.
    void addTrack(float friction) {
        meshData = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(idx.size() / 3), idx.data(),
                                                                3 * sizeof(int), static_cast<int>(xyz.size() / 3),
                                                                xyz.data(), 3 * sizeof(float));
        trackShape = std::make_unique<btBvhTriangleMeshShape>(meshData.get(), true, true);
        track = std::make_unique<btCollisionObject>();
        track->setCollisionShape(trackShape.get());
        track->setFriction(friction);
        world.addCollisionObject(track.get());
    }

    // A body; its inertia is the shape's unless `inertiaShape` gives another.
    btRigidBody* addBody(float mass, btCollisionShape* shape, const btTransform& xf, float friction,
                         const btCollisionShape* inertiaShape = nullptr) {
        btVector3 inertia;
        (inertiaShape ? inertiaShape : shape)->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
        ci.m_friction = friction;
        auto body = std::make_unique<btRigidBody>(ci);
        body->setWorldTransform(xf);
        body->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(body.get());
        bodies.push_back(std::move(body));
        starts.push_back(xf);
        return bodies.back().get();
    }

    // Bullet's damping coefficient that slows a body as the engine's drag
    // does (v /= 1 + drag * h in each substep of h seconds).
    static float dampingLike(float dragPerSecond, float h) {
        return 1 - std::pow(1 / (1 + dragPerSecond * h), 1 / h);
    }
    // Every body so far damped as an engine body with its default drag, substeps of h seconds.
    void dragLikeTheEngine(float h) {
        eng::RigidBody engineDefault;
        for (auto& b : bodies)
            b->setDamping(dampingLike(engineDefault.drag(), h), dampingLike(engineDefault.angularDrag(), h));
    }

    // Every body back where it started, at rest.
    void reset() {
        for (size_t i = 0; i < bodies.size(); ++i) {
            bodies[i]->setWorldTransform(starts[i]);
            bodies[i]->setInterpolationWorldTransform(starts[i]);
            bodies[i]->setLinearVelocity(btVector3(0, 0, 0));
            bodies[i]->setAngularVelocity(btVector3(0, 0, 0));
        }
    }
};
