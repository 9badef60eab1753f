// How Bullet's split impulse treats an overlap, and that the physics layer
// pushes overlapping shapes apart without launching them.
//
// Bullet's solver gives an overlap the split push (position only, no
// velocity) when it is deeper than the penetration threshold, a negative
// distance; shallower overlaps are pushed out by velocity. So a threshold of
// -1 splits only overlaps deeper than 1 m, and 0 splits every overlap.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include "PhysicsFixture.h"

namespace {

// Upward speed (m/s) of a 1 m box that starts `depth` m into a static floor,
// after one 0.02 s step of plain Bullet with split impulse on.
float launchSpeed(float depth, float threshold) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, 0, 0));
    world.getSolverInfo().m_splitImpulse = 1;
    world.getSolverInfo().m_splitImpulsePenetrationThreshold = threshold;
    btBoxShape floorShape(btVector3(50, 5, 50)), boxShape(btVector3(0.5f, 0.5f, 0.5f));
    btCollisionObject floor;
    floor.setCollisionShape(&floorShape);
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -5, 0)));
    world.addCollisionObject(&floor);
    btVector3 inertia;
    boxShape.calculateLocalInertia(1, inertia);
    btRigidBody box(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, &boxShape, inertia));
    box.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.5f - depth, 0)));
    world.addRigidBody(&box);
    world.stepSimulation(0.02f, 0, 0.02f);
    float v = box.getLinearVelocity().y();
    world.removeRigidBody(&box);
    world.removeCollisionObject(&floor);
    return v;
}

}  // namespace

TEST(SplitImpulse, BulletSplitsOnlyOverlapsDeeperThanTheThreshold) {
    // Threshold -1: a 0.3 m overlap is pushed out by velocity, a 1.3 m one by the split push.
    EXPECT_GT(launchSpeed(0.3f, -1), 1.0f);
    EXPECT_LT(launchSpeed(1.3f, -1), 0.1f);
    // Threshold 0: every overlap gets the split push.
    EXPECT_LT(launchSpeed(0.3f, 0), 0.1f);
    EXPECT_LT(launchSpeed(0.05f, 0), 0.1f);
    // The layer's -0.02: the last 2 cm go by velocity, anything deeper is split.
    EXPECT_GT(launchSpeed(0.015f, -0.02f), 0.1f);
    EXPECT_LT(launchSpeed(0.05f, -0.02f), 0.1f);
    EXPECT_LT(launchSpeed(0.9f, -0.02f), 0.1f);
}

using SplitImpulseWorld = PhysicsFixture;

TEST_F(SplitImpulseWorld, AnOverlapIsPushedApartWithoutLaunchingTheBody) {
    ground(0);
    const float depths[] = {0.05f, 0.3f, 0.6f};
    std::vector<eng::RigidBody*> boxes;
    for (int i = 0; i < 3; ++i) boxes.push_back(&box({-20.0f + 20.0f * static_cast<float>(i), 0.5f - depths[i], 0}));
    wake();
    steps(1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(boxes[i]->position().y, 0.5f - depths[i] + 0.01f) << "depth " << depths[i];
        EXPECT_LT(boxes[i]->velocity().y, 0.1f) << "depth " << depths[i];  // pushed, not thrown
    }
    steps(50);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(boxes[i]->position().y, 0.5f, 0.03f) << "depth " << depths[i];
        EXPECT_LT(boxes[i]->velocity().length(), 0.1f) << "depth " << depths[i];
    }
}
