// Rigid bodies: gravity, kinematic bodies, forces, centre of mass, constraints, teleports.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/physics/SphereCollider.h"

using namespace eng;

using BodyTest = PhysicsFixture;

TEST_F(BodyTest, FreeFallDropsAboutFourPointNineMetresInOneSecond) {
    RigidBody& rb = box({0, 100, 0});
    rb.setAngularDrag(0);
    steps(50);
    EXPECT_NEAR(rb.position().y, 100 - 4.905f, 0.05f);
    EXPECT_NEAR(rb.velocity().y, -9.81f, 0.05f);
    EXPECT_NEAR(rb.transform().position().y, rb.position().y, 1e-5f);
}
