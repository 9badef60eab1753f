// Bullet alone, as the benchmarks compare our physics layer with it: a
// world, a triangle-mesh track and rigid bodies that remember where they
// started, so that a lap can put them back.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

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

    explicit RawBulletWorld(int iterations) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getSolverInfo().m_numIterations = iterations;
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

    btRigidBody* addBody(float mass, btCollisionShape* shape, const btTransform& xf, float friction) {
        btVector3 inertia;
        shape->calculateLocalInertia(mass, inertia);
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
